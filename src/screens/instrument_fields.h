#pragma once
// The fourteen fields of the FM instrument editor: where each lives in the SoundParameters of an
// instrument (parameter bytes numbered from the kind byte, 0), and how its arrows change it.
#include <array>
#include <cstdint>
#include <string>

#include "ui/screen_layout.h"

namespace voxar::screens {

// A bit field of one parameter byte. Per-operator fields use the modulator byte + 6 for the
// carrier. Stepping clamps to 0..(2^width - 1); `alone` writes the byte back as the field value
// by itself (WAVE SEL), the others keep the byte's other bits. OPERATOR has width 0: it selects
// the operator and changes nothing in the record.
struct InstrumentField {
    uint8_t byte = 0;
    uint8_t shift = 0;
    uint8_t width = 0;
    bool perOperator = false;
    bool repeats = false;  // numeric fields repeat while the button is held
    bool alone = false;
};

// By side (layout::kInstrumentLeft, kInstrumentRight), then row 0..6, top to bottom.
inline constexpr std::array<std::array<InstrumentField, ui::layout::kInstrumentRows>, 2>
    kInstrumentFields = {{
        {{
            {0, 0, 0, false, false, false},  // OPERATOR
            {1, 0, 4, true, true, false},    // MULTIPLE
            {1, 4, 1, true, false, false},   // KSR
            {1, 5, 1, true, false, false},   // ENV TYPE
            {1, 6, 2, true, true, false},    // AMOD/VIBR, bit 7 AM, bit 6 vibrato
            {2, 0, 6, true, true, false},    // TOTAL LEV
            {2, 6, 2, true, true, false},    // SCAL LEV
        }},
        {{
            {3, 0, 4, true, true, false},    // DECAY RAT
            {3, 4, 4, true, true, false},    // ATTACK RT
            {4, 0, 4, true, true, false},    // RELEASE R
            {4, 4, 4, true, true, false},    // SUBSTAIN
            {5, 0, 1, false, false, false},  // CONNECT
            {5, 1, 3, false, true, false},   // FEEDBACK
            {6, 0, 2, true, true, true},     // WAVE SEL
        }},
    }};

// The parameter byte a field reads and writes with the operator selected (0 modulator, 1 carrier).
uint8_t FieldByte(const InstrumentField& field, int selectedOperator);

// The byte after one step of the field up or down.
uint8_t StepField(const InstrumentField& field, uint8_t byte, bool up);

// The value box's text: three decimal digits, AMOD/VIBR as "AM/VIB" bits, FEEDBACK as the whole
// byte shifted right by one.
std::string FieldText(int side, int row, uint8_t byte, int selectedOperator);

// The default FM instrument, parameter bytes 1..12, written when the kind becomes 2.
inline constexpr std::array<uint8_t, 12> kDefaultFmInstrument = {
    0x01, 0x10, 0xF0, 0x77, 0x00, 0x00, 0x01, 0x00, 0xF0, 0x77, 0x00, 0x00};

}  // namespace voxar::screens
