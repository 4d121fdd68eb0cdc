#pragma once
// The program-wide variables that every subsystem of the tracker shares. One object holds them
// all; the subsystems receive it by reference, next to the machine they run on. The names are
// the program's own; the comments give each variable's start value and who changes it.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "machine/memory_manager.h"
#include "player/note_tables.h"
#include "state/segments.h"

namespace voxar::state {

struct MouseBoundsRect {
    int16_t MinX = 0, MinY = 0, MaxX = 319, MaxY = 199;
};

struct AppState {
    std::string StatusMessage;
    int16_t OutputDevice = 0;  // 0 none, 1 SPK, 2 ADL, 3 SBL, 4 SBP, 5 S16, 6 GUS
    int16_t CurrentPosition = 0;
    int16_t SongLength = 1;
    int16_t CurrentPattern = 0;
    int16_t PatternCount = 1;
    int16_t RestartPosition = 0;
    int16_t CurrentInstrument = 0;
    int16_t InstrumentCount = 0;
    int16_t FmVoices = 1;
    int16_t TrackCount = 0;
    int16_t MaxPatterns = 0;
    int16_t CurrentOctave = 0;
    int16_t CurrentRow = 0;
    int16_t FirstVisibleTrack = 0;
    uint16_t TrackClipboard = 0;  // pattern number x 256 + track number
    uint16_t TimerDivisor = 0x428F;
    uint16_t SoundBlasterPort = 0x220;
    uint16_t DisplayFlags = 0;  // the three toggle icons, bits 0..2
    uint8_t ReservedHeaderValue = 0;
    std::string SongFileBase;

    // The extended-memory block: XmsHandle, ExtendedBlockSize, SongAddress, PatternAreaAddress.
    machine::MemoryManagerState Memory;

    uint16_t MainPictureSegment = segments::kMainPicture;
    uint16_t WidgetPictureSegment = segments::kWidgetPicture;
    uint16_t BackBufferSegment = segments::kBackBuffer;
    uint32_t BackBufferAddress = static_cast<uint32_t>(segments::kBackBuffer) << 4;

    // The pointer, drawn by the program itself.
    int16_t MouseX = 0, MouseY = 0;
    int16_t MousePresent = 0;
    MouseBoundsRect MouseBounds;
    std::array<uint8_t, 176> PointerImage{};  // 8 x 11 save-under, then the 8 x 11 shape

    // 6-bit red, green, blue of every palette entry as last written to the DAC.
    std::array<uint8_t, 768> PaletteShadow{};
    std::array<uint8_t, 48> MeterRamp{};  // red, green, blue of entries 16..31

    // The editors' note preview tables, indexed by the note byte: the player library's own.
    std::span<const uint16_t, player::kPreviewTableSize> SpeakerNoteTable{
        player::SpeakerPreviewTable};
    std::span<const uint16_t, player::kPreviewTableSize> FmNoteTable{player::FmPreviewTable};

    // The run-time error report, installed first at start-up: every failure goes through it.
    std::function<void(uint16_t error_number)> ReportError;
};

}  // namespace voxar::state
