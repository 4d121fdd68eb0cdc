#pragma once
// A real emulated PC for the toolkit's tests: a frontend that feeds input at chosen frames and
// stops a wait that never ends, the program's error report, screen helpers, keys, a temporary
// host folder and a writer of PICTA pictures inside a small program image.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pc/bios_keyboard.h"
#include "pc/frontend.h"
#include "pc/mouse_driver.h"
#include "pc/pc.h"
#include "state/app_state.h"

namespace voxar::ui::testing {

// Runs actions at the start of chosen retraces, counted from its construction (frame 1 is the
// next retrace), and stops the machine once frame_limit frames have passed.
class ScriptedFrontend : public pc::Frontend {
  public:
    explicit ScriptedFrontend(pc::Pc& pc, uint64_t frame_limit = 600);
    ~ScriptedFrontend() override;
    ScriptedFrontend(const ScriptedFrontend&) = delete;
    ScriptedFrontend& operator=(const ScriptedFrontend&) = delete;

    void at(uint64_t frame, std::function<void()> action);
    // Frames since construction.
    uint64_t frame() const { return pc_.retraces() - base_; }

    void on_retrace(uint64_t index) override;
    void on_text(pc::TextStream, std::string_view) override {}

  private:
    pc::Pc& pc_;
    uint64_t base_;
    uint64_t frame_limit_;
    std::multimap<uint64_t, std::function<void()>> actions_;
};

// Records every call made through interrupt vector number (AX, BX, CX, DX as called) and passes
// it on to the routine that was there.
struct InterruptCall {
    uint8_t number;
    uint16_t ax, bx, cx, dx;
};
void TraceInterrupt(pc::Pc& pc, std::vector<InterruptCall>& calls, uint8_t number);

// Runs body; false when the frontend had to stop the machine because it never returned.
bool Finishes(const std::function<void()>& body);

// The program's error report: "VX-DOS: ERROR N° 53 FOUND!" with the degree sign of code page 437.
void InstallErrorReport(state::AppState& state);
inline const std::string kError53Message = "VX-DOS: ERROR N\xF8 53 FOUND!";

// Keys as the BIOS delivers them.
pc::KeyPress Character(char c);  // a key with a character (letters with their scan codes)
inline constexpr pc::KeyPress kUpKey{0, 0x48};
inline constexpr pc::KeyPress kDownKey{0, 0x50};
inline constexpr pc::KeyPress kLeftKey{0, 0x4B};
inline constexpr pc::KeyPress kRightKey{0, 0x4D};
inline constexpr pc::KeyPress kHomeKey{0, 0x47};
inline constexpr pc::KeyPress kEndKey{0, 0x4F};
inline constexpr pc::KeyPress kF1Key{0, 0x3B};
inline constexpr pc::KeyPress kEscapeKey{27, 0x01};
inline constexpr pc::KeyPress kEnterKey{13, 0x1C};
inline constexpr pc::KeyPress kBackspaceKey{8, 0x0E};
inline constexpr pc::KeyPress kTabKey{9, 0x0F};
void QueueText(pc::Pc& pc, const std::string& text);

// Surfaces of 320 x 200 bytes.
using Surface = std::vector<uint8_t>;
Surface ReadSurface(const pc::Pc& pc, uint16_t segment);
void WriteSurface(pc::Pc& pc, uint16_t segment, const Surface& pixels);
Surface Patterned(uint8_t seed);  // a busy picture, so that any stray write shows
uint8_t Pixel(const pc::Pc& pc, uint16_t segment, int x, int y);

// A host folder that lives as long as the object.
class TemporaryFolder {
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;

  private:
    std::filesystem::path path_;
};

// PICTA pictures. EncodeRuns codes pixels with repeat runs (control c < 80h: the next byte
// c + 1 times) and literal runs (c >= 80h: c - 7Fh bytes as they are).
std::vector<uint8_t> EncodeRuns(const std::vector<uint8_t>& pixels);
using Palette8 = std::array<uint8_t, 768>;  // 8-bit red, green, blue of 256 entries
// Header, palette and coded pixel data followed by the 11 trailer characters "[ZEPHYRINE]"; the
// header's length field counts coded data and trailer, plus length_field_extra (to show that only
// the low 16 bits count).
std::vector<uint8_t> PictureBlock(const Palette8& palette, const std::vector<uint8_t>& coded,
                                  uint32_t length_field_extra = 0);
// A program image: picture_offset bytes of stub, then the blocks.
std::vector<uint8_t> ProgramImage(uint32_t picture_offset,
                                  const std::vector<std::vector<uint8_t>>& blocks);
// A machine that serves image as Z:\VOXAR2_4.EXE and names it as the program's path.
pc::PcConfig ImageConfig(std::vector<uint8_t> image);

}  // namespace voxar::ui::testing
