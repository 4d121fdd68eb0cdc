#include "host/vgm_writer.h"

#include <algorithm>
#include <array>

namespace voxar::host {

namespace {

constexpr uint32_t kVersion151 = 0x00000151;
constexpr uint32_t kGd3Version100 = 0x00000100;
constexpr uint8_t kYm3812Write = 0x5A;
constexpr uint8_t kWait = 0x61;       // nn nn: 1..65535 samples
constexpr uint8_t kWait735 = 0x62;    // 1/60 s
constexpr uint8_t kWait882 = 0x63;    // 1/50 s
constexpr uint8_t kWaitShort = 0x70;  // 70h + n: n + 1 samples, 1..16
constexpr uint8_t kEndOfData = 0x66;
constexpr size_t kBlockBytes = 64 * 1024;  // data is appended in blocks of about this size

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

void Append32(std::vector<uint8_t>& out, uint32_t value) {
    out.resize(out.size() + 4);
    Put32(out, out.size() - 4, value);
}

// A GD3 string: the text's bytes as code points (printable ASCII kept, anything else '?'), as
// UTF-16LE, NUL-terminated.
void AppendGd3String(std::vector<uint8_t>& out, const std::string& text) {
    for (char c : text) {
        const bool printable = c >= 0x20 && c <= 0x7E;
        out.push_back(printable ? static_cast<uint8_t>(c) : static_cast<uint8_t>('?'));
        out.push_back(0);
    }
    out.push_back(0);
    out.push_back(0);
}

std::vector<uint8_t> Gd3(const Gd3Tag& tag) {
    std::vector<uint8_t> strings;
    for (const std::string* text :
         {&tag.track, &tag.track, &tag.game, &tag.game, &tag.system, &tag.system})
        AppendGd3String(strings, *text);
    AppendGd3String(strings, "");  // author, English
    AppendGd3String(strings, "");  // author, Japanese
    AppendGd3String(strings, "");  // release date
    AppendGd3String(strings, tag.converter);
    AppendGd3String(strings, "");  // notes
    std::vector<uint8_t> out = {'G', 'd', '3', ' '};
    Append32(out, kGd3Version100);
    Append32(out, static_cast<uint32_t>(strings.size()));
    out.insert(out.end(), strings.begin(), strings.end());
    return out;
}

}  // namespace

std::optional<VgmWriter> VgmWriter::Create(const std::string& path, std::string& error) {
    std::optional<hostfs::Replacement> file =
        hostfs::Replacement::BeginWithHeader(path, "VGM file", error);
    if (!file) return std::nullopt;
    // The header is completed at the end; until then it holds zeros.
    if (!file->append(std::vector<uint8_t>(kVgmHeaderBytes, 0))) {
        error = file->error();
        return std::nullopt;
    }
    return VgmWriter(std::move(*file));
}

void VgmWriter::put(std::initializer_list<uint8_t> bytes) {
    pending_.insert(pending_.end(), bytes);
    data_bytes_ += bytes.size();
    if (pending_.size() >= kBlockBytes) flush();
}

void VgmWriter::flush() {
    const uint64_t at = kVgmHeaderBytes + data_bytes_ - pending_.size();
    if (!file_.failed()) file_.write_at(at, pending_);
    pending_.clear();
}

// The shortest commands for the gap: whole 65535s, then the 1/60 s and 1/50 s waits where they
// fit exactly, else one wait of its own size.
void VgmWriter::wait_until(uint64_t sample) {
    while (sample > sample_) {
        const uint64_t gap = sample - sample_;
        if (gap <= 16) {
            put({static_cast<uint8_t>(kWaitShort + gap - 1)});
            sample_ += gap;
        } else if (gap == 735) {
            put({kWait735});
            sample_ += 735;
        } else if (gap == 882) {
            put({kWait882});
            sample_ += 882;
        } else {
            const auto step = static_cast<uint16_t>(std::min<uint64_t>(gap, 0xFFFF));
            put({kWait, static_cast<uint8_t>(step), static_cast<uint8_t>(step >> 8)});
            sample_ += step;
        }
    }
}

void VgmWriter::add(pc::Tick tick, uint8_t reg, uint8_t value) {
    queued_.push_back({tick, reg, value});
}

void VgmWriter::settle(pc::Tick tick) {
    while (!queued_.empty() && queued_.front().tick < tick) {
        const Write& w = queued_.front();
        wait_until(VgmSampleAt(w.tick));
        put({kYm3812Write, w.reg, w.value});
        queued_.pop_front();
    }
}

void VgmWriter::mark(pc::Tick tick) {
    settle(tick);
    wait_until(VgmSampleAt(tick));
    previous_ = newest_;
    newest_ = Mark{data_bytes_, sample_};
}

bool VgmWriter::finish(pc::Tick end, bool looped, const Gd3Tag& tag, std::string& error) {
    std::optional<Mark> loop;
    uint64_t total = 0;
    if (looped && newest_ && previous_) {
        // What came after the loop's end is dropped: the player goes back to the loop's start.
        flush();
        data_bytes_ = newest_->data_bytes;
        if (!file_.failed()) file_.resize(kVgmHeaderBytes + data_bytes_);
        loop = previous_;
        total = newest_->sample;
    } else {
        settle(end);
        wait_until(VgmSampleAt(end));
        total = sample_;
    }
    queued_.clear();
    put({kEndOfData});
    const uint64_t gd3_at = kVgmHeaderBytes + data_bytes_;
    const std::vector<uint8_t> gd3 = Gd3(tag);
    pending_.insert(pending_.end(), gd3.begin(), gd3.end());
    data_bytes_ += gd3.size();
    flush();

    std::vector<uint8_t> header(kVgmHeaderBytes, 0);
    header[0] = 'V', header[1] = 'g', header[2] = 'm', header[3] = ' ';
    const uint64_t file_bytes = gd3_at + gd3.size();
    // Offsets are relative to their own field.
    Put32(header, 0x04, static_cast<uint32_t>(file_bytes - 0x04));
    Put32(header, 0x08, kVersion151);
    Put32(header, 0x14, static_cast<uint32_t>(gd3_at - 0x14));
    Put32(header, 0x18, static_cast<uint32_t>(total));
    if (loop) {
        Put32(header, 0x1C, static_cast<uint32_t>(kVgmHeaderBytes + loop->data_bytes - 0x1C));
        Put32(header, 0x20, static_cast<uint32_t>(total - loop->sample));
    }
    Put32(header, 0x34, kVgmHeaderBytes - 0x34);
    Put32(header, 0x50, kYm3812ClockHz);
    // A short write is noted by the replacement, and the commit then refuses.
    if (!file_.failed()) file_.write_at(0, header);
    return file_.commit(error);
}

}  // namespace voxar::host
