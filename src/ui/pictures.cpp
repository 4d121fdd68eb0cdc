#include "ui/pictures.h"

#include <string>

#include "machine/far_memory.h"
#include "machine/unpack_runs.h"
#include "ui/dos_file.h"
#include "ui/mouse.h"
#include "ui/program_path.h"
#include "ui/work_buffers.h"

namespace voxar::ui {

namespace {

constexpr uint16_t kHeaderBeforeLength = 24;  // magic, dimensions, palette size, depth
constexpr uint16_t kHeaderAfterLength = 18;   // blanks and the end-of-text mark
constexpr uint16_t kPaletteEntries = 256;
constexpr uint16_t kDacWriteIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;

// The value of the hexadecimal digits up to the first character that is not one.
uint32_t HexValue(const std::string& digits) {
    uint32_t value = 0;
    for (char c : digits) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else
            break;
        value = value * 16 + digit;
    }
    return value;
}

class PictureReader {
  public:
    PictureReader(pc::Machine& pc, state::AppState& state, uint16_t handle)
        : pc_(pc), state_(state), handle_(handle) {}

    void Read(uint16_t segment, uint16_t offset, uint16_t count) {
        FileRead(pc_, state_, handle_, segment, offset, count);
    }

    uint8_t ReadByte(uint16_t offset) {
        Read(work::kSegment, offset, 1);
        return static_cast<uint8_t>(machine::FarReadByte(pc_, work::kSegment, offset));
    }

    // The header around the length field is read into scratch and not looked at. Returns the
    // length of the pixel data: the field's low 16 bits, since one transfer moves at most 64 KB.
    uint16_t ReadHeader(uint16_t scratchSegment) {
        Read(scratchSegment, 0, kHeaderBeforeLength);
        std::string digits;
        for (uint16_t i = 0; i < work::kLengthDigitCount; ++i)
            digits.push_back(
                static_cast<char>(ReadByte(static_cast<uint16_t>(work::kLengthDigits + i))));
        Read(scratchSegment, 0, kHeaderAfterLength);
        return static_cast<uint16_t>(HexValue(digits));
    }

    // Reads the coded pixels into codedSegment and decodes 64000 pixels into pictureSegment.
    void ReadPixels(uint16_t length, uint16_t codedSegment, uint16_t pictureSegment) {
        Read(codedSegment, 0, length);
        uint16_t source = 0, destination = 0;
        machine::UnpackRuns(pc_, codedSegment, source, pictureSegment, destination, kPicturePixels);
    }

  private:
    pc::Machine& pc_;
    state::AppState& state_;
    uint16_t handle_;
};

}  // namespace

void LoadPictures(pc::Machine& pc, state::AppState& state, uint32_t pictureOffset) {
    uint16_t handle = kNoFileHandle;
    FileOpen(pc, state, ProgramPath(pc), handle);
    uint32_t position = pictureOffset;
    FileSeek(pc, state, handle, position);
    MouseReset(pc, state);
    PictureReader reader(pc, state, handle);

    // Main picture: its palette goes to the DAC and PaletteShadow, 8-bit values as 6-bit ones.
    const uint16_t mainLength = reader.ReadHeader(state.WidgetPictureSegment);
    for (uint16_t entry = 0; entry < kPaletteEntries; ++entry) {
        pc.cpu().out(kDacWriteIndexPort, static_cast<uint8_t>(entry));
        for (size_t component = 0; component < 3; ++component) {
            const auto value = static_cast<uint8_t>(reader.ReadByte(work::kPaletteByte) >> 2);
            state.PaletteShadow[PaletteShadowIndex(entry, component)] = value;
            pc.cpu().out(kDacDataPort, value);
        }
    }
    reader.ReadPixels(mainLength, state.WidgetPictureSegment, state.MainPictureSegment);

    // Widget picture: shown with the main picture's palette, so its own is read and dropped.
    const uint16_t widgetLength = reader.ReadHeader(state.BackBufferSegment);
    for (uint16_t i = 0; i < 3 * kPaletteEntries; ++i)
        reader.ReadByte(work::kPaletteByte);
    reader.ReadPixels(widgetLength, state.BackBufferSegment, state.WidgetPictureSegment);

    FileClose(pc, state, handle);
}

}  // namespace voxar::ui
