/*
 * Sounds one note straight on the hardware. The speaker preview blocks until its frames have
 * passed and then switches itself off, while the FM preview returns at once and leaves the note
 * keyed on, so its caller must end it, as SilencePreview does.
 */
#include "screens/note_preview.h"

#include <iterator>
#include <string_view>

#include "machine/flat_memory.h"
#include "machine/retrace.h"
#include "song/song_model.h"

namespace voxar::screens {

namespace {

constexpr uint16_t kTimer2Port = 0x42;
constexpr uint16_t kTimerControlPort = 0x43;
constexpr uint16_t kSpeakerPort = 0x61;
constexpr uint8_t kTimer2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3
constexpr uint8_t kGateAndSpeaker = 0x03;
constexpr int kSpeakerPreviewFrames = 11;
// Waveform select enabled, as the players' reset leaves it, so that WAVE SEL is heard.
constexpr uint8_t kTestRegisterValue = 0x20;
constexpr uint8_t kKeyOn = 0x20;

// The instrument's register values in the order the preview writes them: register, parameter
// byte (numbered from the kind byte).
struct ParameterWrite {
    uint8_t reg, byte;
};
// Byte 11 has no entry: it would be the carrier's counterpart of byte 5, but register C0h serves
// the whole channel.
constexpr ParameterWrite kInstrumentWrites[] = {
    {0x20, 1}, {0x23, 7},  {0x40, 2}, {0x43, 8}, {0x60, 3},  {0x63, 9},
    {0x80, 4}, {0x83, 10}, {0xC0, 5}, {0xE0, 6}, {0xE3, 12},
};

}  // namespace

std::optional<uint8_t> NoteKeySemitone(char key) {
    static constexpr std::string_view kKeys[] = {"QA", "ZW", "S", "E", "D", "F",
                                                 "T",  "G",  "Y", "H", "U", "J"};
    // The semitone is the place in the list plus one: H stands at index 9 and gives 10.
    for (size_t s = 0; s < std::size(kKeys); ++s)
        if (kKeys[s].find(key) != std::string_view::npos) return static_cast<uint8_t>(s + 1);
    return std::nullopt;
}

uint16_t PreviewEntry(std::span<const uint16_t, player::kPreviewTableSize> table, uint8_t note) {
    return note < table.size() ? table[note] : 0;
}

void SpeakerPreview(pc::Machine& pc, const state::AppState& state, uint8_t note) {
    const uint16_t divisor = PreviewEntry(state.SpeakerNoteTable, note);
    pc::Cpu& cpu = pc.cpu();
    // Starting just after a retrace makes the frames counted below whole ones.
    machine::WaitRetraceEnd(pc);
    if (divisor != 0) {
        cpu.out(kTimerControlPort, kTimer2SquareWave);
        // The divisor is loaded before the gate opens, so the tone starts at the right pitch.
        cpu.out(kTimer2Port, static_cast<uint8_t>(divisor));
        cpu.out(kTimer2Port, static_cast<uint8_t>(divisor >> 8));
        // Only bits 0 and 1 are changed; the port's other bits are written back as read.
        cpu.out(kSpeakerPort, static_cast<uint8_t>(cpu.in(kSpeakerPort) | kGateAndSpeaker));
    }
    for (int frame = 0; frame < kSpeakerPreviewFrames; ++frame)
        machine::WaitRetraceEnd(pc);
    if (divisor != 0)
        cpu.out(kSpeakerPort, static_cast<uint8_t>(cpu.in(kSpeakerPort) & ~kGateAndSpeaker));
}

void FmPreview(pc::Machine& pc, const state::AppState& state, const OplWrite& write,
               uint16_t instrument, uint8_t note) {
    // Key off comes first because the envelope restarts only when the key-on bit goes from 0 to 1;
    // without it a second note would merely change the pitch.
    write(0xB0, 0x00);
    write(0x01, kTestRegisterValue);
    write(0x04, 0x00);
    write(0x08, 0x00);
    write(0xBD, 0xC0);
    // With instrument 0 the channel keeps whatever sound its registers already hold.
    if (instrument > 0) {
        const machine::FlatAddress parameters =
            song::InstrumentRecordAddress(state, instrument) + song::kSoundParametersOffset;
        for (const ParameterWrite& w : kInstrumentWrites)
            write(w.reg, static_cast<uint8_t>(machine::FlatReadByte(pc, parameters + w.byte)));
    }
    const uint16_t pitch = PreviewEntry(state.FmNoteTable, note);
    write(0xA0, static_cast<uint8_t>(pitch));
    write(0xB0, static_cast<uint8_t>(pitch >> 8 | kKeyOn));
}

void SilencePreview(const OplWrite& write) {
    write(0xB0, 0x00);
    write(0x43, 0xFF);
}

}  // namespace voxar::screens
