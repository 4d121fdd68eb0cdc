/*
 * Turns a field's byte, shift and width into the parameter byte to use, that byte's value after an
 * arrow step, and the text for its box.
 */
#include "screens/instrument_fields.h"

#include <algorithm>
#include <cstdio>

namespace voxar::screens {

namespace {

constexpr int kOperatorBytes = 6;  // the carrier's byte follows the modulator's by 6
constexpr int kAmVibratoRow = 4;
constexpr int kFeedbackRow = 5;

std::string Decimal(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%03u", value);
    return text;
}

}  // namespace

uint8_t FieldByte(const InstrumentField& field, int selectedOperator) {
    return static_cast<uint8_t>(field.byte +
                                (field.perOperator ? kOperatorBytes * selectedOperator : 0));
}

uint8_t StepField(const InstrumentField& field, uint8_t byte, bool up) {
    // ATTACK RT (shift 4, width 4) with byte F5h: the mask is 15 and the value 15, so up changes
    // nothing, while down gives 14 and the byte E5h, its low bits kept.
    const unsigned mask = (1u << field.width) - 1;
    unsigned value = (byte >> field.shift) & mask;
    value = up ? std::min(value + 1, mask) : (value == 0 ? 0 : value - 1);
    if (field.alone) return static_cast<uint8_t>(value);
    return static_cast<uint8_t>((byte & ~(mask << field.shift)) | value << field.shift);
}

std::string FieldText(int side, int row, uint8_t byte, int selectedOperator) {
    const InstrumentField& field =
        kInstrumentFields[static_cast<size_t>(side)][static_cast<size_t>(row)];
    if (field.width == 0) return Decimal(static_cast<unsigned>(selectedOperator));
    // Stepped as one two-bit number but shown as two separate bits: byte 81h holds the value 2 and
    // reads 1/0.
    if (side == ui::layout::kInstrumentLeft && row == kAmVibratoRow)
        return std::to_string(byte >> 7 & 1) + "/" + std::to_string(byte >> 6 & 1);
    if (side == ui::layout::kInstrumentRight && row == kFeedbackRow) return Decimal(byte >> 1u);
    return Decimal((byte >> field.shift) & ((1u << field.width) - 1));
}

}  // namespace voxar::screens
