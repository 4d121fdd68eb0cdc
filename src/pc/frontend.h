#pragma once
// What the emulated PC tells the host frontend that drives it. The frontend may stop the machine
// from any of these calls by throwing MachineStopped.
#include <cstdint>
#include <string_view>

namespace voxar::pc {

enum class TextStream { kStandardOutput, kStandardError };

class Frontend {
  public:
    virtual ~Frontend() = default;
    // At the tick a vertical retrace starts (index 1, 2, ...). The frontend pumps its input,
    // captures or presents the frame and takes its audio here.
    virtual void on_retrace(uint64_t index) = 0;
    // After a BIOS mode set (13h opens the picture screen, 3 returns to text).
    virtual void on_video_mode(uint8_t /*mode*/) {}
    // Text the program wrote to standard output or error, CR LF already turned into LF.
    virtual void on_text(TextStream stream, std::string_view text) = 0;
};

}  // namespace voxar::pc
