#pragma once
// DOS, interrupt 21h, as far as the programs need it:
//   02h write DL to standard output          09h write DS:DX up to '$' to standard output
//   19h AL = current drive (0 = A:)          25h set vector AL to DS:DX    35h ES:BX = vector AL
//   30h version (5.0)                        40h write CX bytes at DS:DX to handle BX (1, 2)
//   4Ch end the program with exit code AL    62h BX = PSP segment
// and the file functions over DosFiles: 0Eh select drive, 1Ah set DTA, 2Fh get DTA, 3Bh change
// directory, 3Ch create, 3Dh open, 3Eh close, 3Fh read, 40h write (handles 5 and up), 41h
// delete, 42h seek, 47h current directory, 4Eh/4Fh find first/next, 56h rename.
// Standard output and error go to the host (CR LF written as LF). The program's PSP points at
// its environment block: the strings, an empty one, the word 1, then the program's path.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pc/dos_files.h"

#include "pc/registers.h"

namespace voxar::pc {

class Pc;

class Dos {
  public:
    static constexpr uint16_t kEnvironmentSegment = 0x0060;
    static constexpr uint16_t kPspSegment = 0x0100;

    explicit Dos(Pc& pc);
    ~Dos();
    void install();
    DosFiles& files() { return *files_; }

    uint16_t psp_segment() const { return kPspSegment; }

  private:
    using Handler = void (Dos::*)(Registers&);
    using FunctionTable = std::array<Handler, 256>;  // by AH; empty: not offered
    static const FunctionTable& functions();

    void service(Registers& regs);
    void write_text(int handle, const std::string& bytes);
    void build_environment();
    std::string read_asciiz(uint16_t segment, uint16_t offset) const;
    void fill_dta(const DosDirectoryEntry& entry);
    void next_entry(Registers& regs, uint16_t search);
    static void finish(Registers& regs, const DosFiles::Result& result);
    std::span<uint8_t> transfer_buffer(const Registers& regs);  // CX bytes at DS:DX, or empty

    // The functions, one each (dos_functions.h names them).
    void write_character(Registers& regs);
    void write_string(Registers& regs);
    void select_drive(Registers& regs);
    void current_drive(Registers& regs);
    void set_dta(Registers& regs);
    void set_vector(Registers& regs);
    void get_dta(Registers& regs);
    void version(Registers& regs);
    void get_vector(Registers& regs);
    void change_directory(Registers& regs);
    void create(Registers& regs);
    void open(Registers& regs);
    void close(Registers& regs);
    void read(Registers& regs);
    void write(Registers& regs);
    void remove(Registers& regs);
    void seek(Registers& regs);
    void current_directory(Registers& regs);
    void terminate(Registers& regs);
    void find_first(Registers& regs);
    void find_next(Registers& regs);
    void rename(Registers& regs);
    void get_psp(Registers& regs);

    struct Search {
        std::vector<DosDirectoryEntry> entries;
        size_t next = 0;
    };

    Pc& pc_;
    std::unique_ptr<DosFiles> files_;
    FarPointer dta_{kPspSegment, 0x80};
    std::map<uint16_t, Search> searches_;
    uint16_t next_search_ = 1;
    bool pending_cr_[3] = {false, false, false};
};

}  // namespace voxar::pc
