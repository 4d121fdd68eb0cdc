/*
 * Runs the instrument panel as a loop over left clicks: a click switches the record's kind, steps
 * a field, starts the keyboard test or leaves. The record in flat memory is the only copy of the
 * twelve values, so a step reads a byte, changes it, writes it back and redraws the panel from
 * memory. The kind is also held in kind_, which decides whether the arrows and the test respond.
 * Highlights are XORed onto the screen, so each one has to be switched on and off in strict pairs.
 */
#include "screens/fm_instrument_editor.h"

#include <algorithm>
#include <string>

#include "machine/far_memory.h"
#include "machine/flat_memory.h"
#include "machine/rectangles.h"
#include "screens/instrument_fields.h"
#include "screens/status_panel.h"
#include "song/song_model.h"
#include "ui/auto_repeat.h"
#include "ui/events.h"
#include "ui/keyboard.h"
#include "ui/screen_layout.h"
#include "ui/text.h"

namespace voxar::screens {

namespace layout = ui::layout;

namespace {

constexpr uint16_t kScreen = state::segments::kScreen;
constexpr uint8_t kFmKind = 2;
// Rows 119..199 of a picture: 81 lines of 320 bytes.
constexpr uint16_t kPanelOffset = 119 * 320;
constexpr uint16_t kPanelDwords = 81 * 320 / 4;
constexpr int16_t kHighestOctave = 15;
constexpr char kScanF1 = 59, kScanF2 = 60;

// Applying the same rectangle twice restores the pixels, so the call that marks an area also
// unmarks it. One call too many or too few leaves the mark inverted.
void XorRect(pc::Machine& pc, const layout::Rect& r) {
    machine::XorFillRect(pc, kScreen, static_cast<uint16_t>(r.top * 320 + r.left),
                         static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height()), 320,
                         layout::colour::kHighlightXor);
}

// The record address is worked out once, in the constructor, while the keyboard test reads the
// number through instrument_. The number must therefore stay the same for as long as the object
// lives.
class FmInstrumentEditor {
  public:
    FmInstrumentEditor(pc::Machine& pc, state::AppState& state, int16_t& instrument,
                       const OplWrite& write)
        : pc_(pc),
          state_(state),
          instrument_(instrument),
          write_(write),
          parameters_(song::InstrumentRecordAddress(state, static_cast<uint16_t>(instrument)) +
                      song::kSoundParametersOffset) {}

    void Run() {
        kind_ = Read(0);
        machine::FarCopyDwords(pc_, state_.WidgetPictureSegment, kPanelOffset, kScreen,
                               kPanelOffset, kPanelDwords);
        // For any other kind the panel stays bare: neither the title mark nor the values are
        // drawn.
        if (kind_ == kFmKind) {
            XorRect(pc_, layout::kInstrumentTitle);
            DrawValues();
        }
        for (;;) {
            uint16_t event = 0;
            std::string key;
            // Every event other than a left click is dropped here, key presses included.
            do {
                ui::PollEvent(pc_, state_, event, key);
            } while (event != ui::kEventLeftClick);
            const int x = state_.MouseX, y = state_.MouseY;
            if (layout::kExitButton.contains(x, y)) break;
            Click(x, y);
        }
        Leave();
    }

  private:
    // Byte 0 is the kind and bytes 1 to 12 are the synthesizer values, the numbering that
    // InstrumentField uses too.
    uint8_t Read(int byte) const {
        return static_cast<uint8_t>(
            machine::FlatReadByte(pc_, parameters_ + static_cast<uint32_t>(byte)));
    }
    void Write(int byte, uint8_t value) {
        machine::FlatWriteByte(pc_, parameters_ + static_cast<uint32_t>(byte), value);
    }

    void Click(int x, int y) {
        if (layout::kInstrumentTitle.contains(x, y)) return SwitchKind();
        // Tries each arrow box in turn; the first one that holds the point handles the click and
        // ends the search.
        for (int side : {layout::kInstrumentLeft, layout::kInstrumentRight})
            for (int row = 0; row < layout::kInstrumentRows; ++row)
                for (int arrow : {layout::kArrowUp, layout::kArrowDown})
                    if (layout::InstrumentArrow(side, row, arrow).contains(x, y))
                        return ArrowField(side, row, arrow == layout::kArrowUp);
        if (layout::kInstrumentTest.contains(x, y) && kind_ == kFmKind) KeyboardTest();
    }

    // Any kind but 2 counts as no instrument here, so a record of a strange kind from a file
    // can still be made an FM instrument.
    void SwitchKind() {
        XorRect(pc_, layout::kInstrumentTitle);
        // Switching off rewrites the kind byte alone, so the twelve values stay in the record.
        // Switching on again replaces them with the defaults.
        if (kind_ == kFmKind) {
            kind_ = 0;
            Write(0, 0);
            return;  // the values stay on the screen
        }
        kind_ = kFmKind;
        Write(0, kFmKind);
        selectedOperator_ = 0;
        // Table entry 0 belongs to byte 1, because byte 0 is the kind written just above.
        for (size_t b = 0; b < kDefaultFmInstrument.size(); ++b)
            Write(static_cast<int>(b + 1), kDefaultFmInstrument[b]);
        DrawValues();
    }

    void ArrowField(int side, int row, bool up) {
        if (kind_ != kFmKind) return;
        const InstrumentField& field =
            kInstrumentFields[static_cast<size_t>(side)][static_cast<size_t>(row)];
        // The first step happens at once for every field; holding the button adds steps only where
        // the field allows it.
        Step(field, up);
        if (field.repeats) ui::RepeatWhileHeld(pc_, state_, [&] { Step(field, up); });
    }

    void Step(const InstrumentField& field, bool up) {
        if (field.width == 0) {
            // Clamped to 0 and 1 without wrapping, so a second click on the same arrow changes
            // nothing.
            selectedOperator_ =
                up ? std::min(selectedOperator_ + 1, 1) : std::max(selectedOperator_ - 1, 0);
        } else {
            const int byte = FieldByte(field, selectedOperator_);
            Write(byte, StepField(field, Read(byte), up));
        }
        DrawValues();
    }

    // Redraws both sides in full, since a change of operator changes the byte behind every
    // per-operator field.
    void DrawValues() {
        for (int side : {layout::kInstrumentLeft, layout::kInstrumentRight}) {
            for (int row = 0; row < layout::kInstrumentRows; ++row) {
                const InstrumentField& field =
                    kInstrumentFields[static_cast<size_t>(side)][static_cast<size_t>(row)];
                // The OPERATOR field has byte 0, so the kind byte is read here, but FieldText
                // ignores it and prints the operator number.
                const std::string text = FieldText(
                    side, row, Read(FieldByte(field, selectedOperator_)), selectedOperator_);
                const layout::Rect box = layout::InstrumentValueBox(side, row);
                // Clears the former digits, over which the new text would otherwise be drawn.
                machine::FillRect(pc_, kScreen, static_cast<uint16_t>(box.top * 320 + box.left),
                                  static_cast<uint16_t>(box.width()),
                                  static_cast<uint16_t>(box.height()), 320,
                                  layout::colour::kBackground);
                ui::DrawText(pc_, text, static_cast<uint16_t>(box.left),
                             static_cast<uint16_t>(box.top), layout::colour::kText, 1, kScreen);
            }
        }
    }

    // Keys play the instrument on channel 0 until Escape; F1 and F2 change the octave.
    void KeyboardTest() {
        XorRect(pc_, layout::kInstrumentTest);
        for (;;) {
            const std::string key = ui::WaitForKey(pc_);
            if (key.size() == 1 && key[0] == ui::keys::kEscape) break;
            // A two-character key is an extended one with its scan code second. It never reaches
            // the note lookup, even when it is not F1 or F2.
            if (key.size() == 2) {
                if (key[1] == kScanF1 || key[1] == kScanF2) {
                    state_.CurrentOctave = static_cast<int16_t>(
                        key[1] == kScanF1
                            ? std::max(state_.CurrentOctave - 1, 0)
                            : std::min<int>(state_.CurrentOctave + 1, kHighestOctave));
                    ShowOctave(pc_, state_);
                }
                continue;
            }
            // The note byte holds the octave in its high four bits and the semitone in its low
            // four: octave 4 with Z (semitone 2) gives 4 * 16 + 2 = 66, or 42h. Keys without a
            // semitone are ignored.
            if (auto semitone = NoteKeySemitone(ui::UpperCase(key[0])))
                FmPreview(pc_, state_, write_, static_cast<uint16_t>(instrument_),
                          static_cast<uint8_t>(state_.CurrentOctave * 16 + *semitone));
        }
        // FmPreview leaves its note keyed on, so the test has to end it: key off first, then the
        // carrier at full attenuation so that no release tail is heard.
        write_(0xB0, 0x00);
        write_(0x43, 0xFF);
        write_(0x08, 0x00);
        write_(0xBD, 0xC0);
        XorRect(pc_, layout::kInstrumentTest);
    }

    void Leave() {
        machine::FarCopyDwords(pc_, state_.MainPictureSegment, kPanelOffset, kScreen, kPanelOffset,
                               kPanelDwords);
        // The picture just copied carries no marks, so the active toggles are marked again. Bit n
        // stands for icon n: flags of 5 mark icons 0 and 2.
        for (int icon = 0; icon < layout::kToggleIcons; ++icon)
            if (state_.DisplayFlags & (1u << icon)) XorRect(pc_, layout::ToggleIcon(icon));
    }

    pc::Machine& pc_;
    state::AppState& state_;
    int16_t& instrument_;
    const OplWrite& write_;
    const machine::FlatAddress parameters_;
    uint8_t kind_ = 0;
    int selectedOperator_ = 0;  // 0 the modulator, 1 the carrier
};

}  // namespace

void EditFmInstrument(pc::Machine& pc, state::AppState& state, int16_t& instrument,
                      const OplWrite& write) {
    FmInstrumentEditor(pc, state, instrument, write).Run();
}

}  // namespace voxar::screens
