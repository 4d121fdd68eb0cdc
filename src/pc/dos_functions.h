#pragma once
// The numbers of DOS, as programs call it: interrupt 21h with the function in AH. Named once,
// here, for the emulated DOS that serves them and for every program that calls them (the
// tracker's machine services, the standalone player).
#include <cstdint>

namespace voxar::pc {

inline constexpr uint8_t kDosInterrupt = 0x21;

enum class DosFunction : uint8_t {
    kWriteCharacter = 0x02,    // DL to standard output
    kWriteString = 0x09,       // DS:DX up to '$' to standard output
    kSelectDrive = 0x0E,       // DL = drive (0 = A:); AL = number of drives
    kCurrentDrive = 0x19,      // AL = current drive
    kSetDta = 0x1A,            // DS:DX = disk transfer area
    kSetVector = 0x25,         // vector AL = DS:DX
    kGetDta = 0x2F,            // ES:BX = disk transfer area
    kVersion = 0x30,           // AL.AH = major.minor
    kGetVector = 0x35,         // ES:BX = vector AL
    kChangeDirectory = 0x3B,   // DS:DX = path
    kCreate = 0x3C,            // DS:DX = name, CX = attributes; AX = handle
    kOpen = 0x3D,              // DS:DX = name, AL = access; AX = handle
    kClose = 0x3E,             // BX = handle
    kRead = 0x3F,              // BX = handle, CX bytes to DS:DX; AX = bytes read
    kWrite = 0x40,             // BX = handle, CX bytes from DS:DX; AX = bytes written
    kDelete = 0x41,            // DS:DX = name
    kSeek = 0x42,              // BX = handle, AL = origin, CX:DX = offset; DX:AX = position
    kCurrentDirectory = 0x47,  // DL = drive, DS:SI = 64-byte buffer
    kTerminate = 0x4C,         // AL = exit code; does not return
    kFindFirst = 0x4E,         // DS:DX = pattern, CX = attributes; the entry in the DTA
    kFindNext = 0x4F,          // the next entry in the DTA
    kRename = 0x56,            // DS:DX = old name, ES:DI = new name
    kGetPsp = 0x62,            // BX = PSP segment
};

// AX for a call: the function in AH, AL as given.
constexpr uint16_t DosAx(DosFunction function, uint8_t al = 0) {
    return static_cast<uint16_t>(static_cast<uint16_t>(function) << 8 | al);
}

// Open modes (AL of function 3Dh).
inline constexpr uint8_t kOpenRead = 0x00;
inline constexpr uint8_t kOpenWrite = 0x01;
inline constexpr uint8_t kOpenReadWrite = 0x02;
inline constexpr uint8_t kOpenReadWriteDenyNone = 0x42;  // sharing bits 4-6: deny none

}  // namespace voxar::pc
