/*
 * Drives an emulated PC from a test and builds the data it loads. The frontend hooks into the
 * retrace: it runs the scripted actions there and, past the frame limit, throws MachineStopped,
 * which Finishes turns into false. Interrupt traces and the error report are closures that keep
 * references to the test's objects, so those must outlive their use. Picture files are made in
 * steps: EncodeRuns codes the pixels, PictureBlock adds header, palette and trailer, ProgramImage
 * puts the blocks behind a stub, and ImageConfig offers the result to the machine as a file.
 */
#include "toolkit_test_support.h"

#include <atomic>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "pc/unwind.h"

namespace voxar::ui::testing {

ScriptedFrontend::ScriptedFrontend(pc::Pc& pc, uint64_t frame_limit)
    : pc_(pc), base_(pc.retraces()), frame_limit_(frame_limit) {
    // The machine now points at this object, and the destructor takes the pointer back, so the Pc
    // has to outlive the frontend.
    pc_.set_frontend(this);
}

ScriptedFrontend::~ScriptedFrontend() {
    pc_.set_frontend(nullptr);
}

void ScriptedFrontend::at(uint64_t frame, std::function<void()> action) {
    // A multimap keeps entries with equal keys in the order of insertion, so several actions for
    // one frame run in the order they were added.
    actions_.emplace(frame, std::move(action));
}

void ScriptedFrontend::on_retrace(uint64_t index) {
    const uint64_t now = index - base_;
    // Only an exact match runs: an action added for a frame already past is never called.
    // Inserting leaves multimap iterators valid, so an action may itself call at().
    auto [first, last] = actions_.equal_range(now);
    for (auto it = first; it != last; ++it)
        it->second();
    // Checked after the actions, so those of the last frame still run. With a limit of 600 the
    // throw comes at frame 601.
    if (now > frame_limit_) throw pc::MachineStopped{};
}

void TraceInterrupt(pc::Pc& pc, std::vector<InterruptCall>& calls, uint8_t number) {
    // Fetched before the vector is replaced; read later, it would give the tracing routine itself,
    // which would then call itself without end.
    const pc::FarPointer previous = pc.cpu().vector(number);
    pc.cpu().set_vector(number,
                        pc.cpu().install_routine([&pc, &calls, number, previous](pc::Registers& r) {
                            // Recorded before the call is passed on, because the routine may
                            // return its results in the same registers.
                            calls.push_back({number, r.ax, r.bx, r.cx, r.dx});
                            pc.call_routine(previous, r);
                        }));
}

bool Finishes(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const pc::MachineStopped&) {
        return false;
    }
}

void InstallErrorReport(state::AppState& state) {
    // The closure refers to this very state object: a copy of it would still write its message
    // into the original.
    state.ReportError = [&state](uint16_t number) {
        state.StatusMessage = "VX-DOS: ERROR N\xF8 " + std::to_string(number) + " FOUND!";
    };
}

pc::KeyPress Character(char c) {
    // Scan codes of the letter keys on a US layout, a..z.
    static constexpr uint8_t kLetterScans[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    uint8_t scan = 0x39;  // space bar, for everything else
    if (c >= 'a' && c <= 'z') scan = kLetterScans[c - 'a'];
    if (c >= 'A' && c <= 'Z') scan = kLetterScans[c - 'A'];
    // Scan codes 02h to 0Ah are the digits 1 to 9. Zero comes after nine on the keyboard, at 0Bh,
    // and needs its own line: the formula would give 01h, which is Escape.
    if (c >= '1' && c <= '9') scan = static_cast<uint8_t>(0x02 + (c - '1'));
    if (c == '0') scan = 0x0B;
    return {static_cast<uint8_t>(c), scan};
}

void QueueText(pc::Pc& pc, const std::string& text) {
    for (char c : text)
        pc.keyboard().queue_key(Character(c));
}

// Returns a copy, so a surface read before a drawing call can be compared with one read after it.
Surface ReadSurface(const pc::Pc& pc, uint16_t segment) {
    Surface s(64000);
    for (uint32_t i = 0; i < s.size(); ++i)
        s[i] = pc.memory().read8(pc::Memory::linear(segment, 0) + i);
    return s;
}

void WriteSurface(pc::Pc& pc, uint16_t segment, const Surface& pixels) {
    for (uint32_t i = 0; i < pixels.size(); ++i)
        pc.memory().write8(pc::Memory::linear(segment, 0) + i, pixels[i]);
}

// Neighbours in a row differ by 7 and pixels one above the other by 93, both modulo 240, so a
// picture shifted by one pixel or row does not match either.
Surface Patterned(uint8_t seed) {
    Surface s(64000);
    // No byte is FFh, so a pixel the pointer sets is always seen.
    for (uint32_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<uint8_t>((i * 7 + i / 320 * 13 + seed) % 0xF0);
    return s;
}

uint8_t Pixel(const pc::Pc& pc, uint16_t segment, int x, int y) {
    // The largest offset on the surface, 199 * 320 + 319 = 63999, fits 16 bits. An x of 320 would
    // read the first pixel of the next row.
    return pc.memory().read8(pc::Memory::linear(segment, static_cast<uint16_t>(y * 320 + x)));
}

TemporaryFolder::TemporaryFolder() {
    static std::atomic<int> counter{0};
    // The process id separates test programs running at the same time, the counter the folders
    // within one of them.
    path_ = std::filesystem::temp_directory_path() /
            ("voxar_toolkit_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ec;
    // The overload with ec reports a failed removal without throwing, since an exception leaving a
    // destructor ends the program.
    std::filesystem::remove_all(path_, ec);
}

void TemporaryFolder::write(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are in the file on
    // return. Binary mode keeps line ends as given.
    std::ofstream(path_ / name, std::ios::binary) << bytes;
}

std::string TemporaryFolder::read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    // A file that is missing gives an empty string, just like an empty one.
    return s.str();
}

// Example: 5 5 5 5 9 8 becomes 03 05 for the four fives, then 81 09 08 for the two literals.
std::vector<uint8_t> EncodeRuns(const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < pixels.size()) {
        size_t same = 1;
        while (i + same < pixels.size() && same < 128 && pixels[i + same] == pixels[i])
            ++same;
        // A pair stays literal: as a run it would take two bytes as well, and could split a
        // literal run at the cost of another control byte.
        if (same >= 3) {
            out.push_back(static_cast<uint8_t>(same - 1));
            out.push_back(pixels[i]);
            i += same;
            continue;
        }
        // A literal run up to the next stretch of three equal pixels.
        size_t count = 0;
        while (i + count < pixels.size() && count < 128) {
            const size_t j = i + count;
            if (j + 2 < pixels.size() && pixels[j] == pixels[j + 1] && pixels[j] == pixels[j + 2])
                break;
            // Reached at least once per literal run, as fewer than three equal pixels start at i;
            // so i always advances and the control byte lies in 80h to FFh.
            ++count;
        }
        out.push_back(static_cast<uint8_t>(0x7F + count));
        out.insert(out.end(), pixels.begin() + static_cast<long>(i),
                   pixels.begin() + static_cast<long>(i + count));
        i += count;
    }
    return out;
}

std::vector<uint8_t> PictureBlock(const Palette8& palette, const std::vector<uint8_t>& coded,
                                  uint32_t length_field_extra) {
    static const std::string kTrailer = "[ZEPHYRINE]";
    char length[9];
    // Eight hex digits and the closing zero fill length exactly. 100 coded bytes plus 11 for the
    // trailer give 0000006F.
    std::snprintf(length, sizeof length, "%08X",
                  static_cast<unsigned>(coded.size() + kTrailer.size() + length_field_extra));
    std::string header = "PICTA 013F*00C7 00FF FC " + std::string(length) + std::string(17, ' ');
    header.push_back('\x1A');
    std::vector<uint8_t> block(header.begin(), header.end());
    block.insert(block.end(), palette.begin(), palette.end());
    block.insert(block.end(), coded.begin(), coded.end());
    block.insert(block.end(), kTrailer.begin(), kTrailer.end());
    return block;
}

std::vector<uint8_t> ProgramImage(uint32_t picture_offset,
                                  const std::vector<std::vector<uint8_t>>& blocks) {
    // picture_offset must be at least 2 to hold the MZ signature. The blocks follow without a gap,
    // so the second starts at picture_offset plus the size of the first.
    std::vector<uint8_t> image(picture_offset, 0x90);
    image[0] = 'M';
    image[1] = 'Z';
    for (const auto& block : blocks)
        image.insert(image.end(), block.begin(), block.end());
    return image;
}

pc::PcConfig ImageConfig(std::vector<uint8_t> image) {
    pc::PcConfig config;
    config.program_image = std::move(image);
    config.program_image_name = "VOXAR2_4.EXE";
    // The path ends in the same name as the image served, so a program that opens its own path
    // finds these bytes.
    config.program_path = "Z:\\VOXAR2_4.EXE";
    return config;
}

}  // namespace voxar::ui::testing
