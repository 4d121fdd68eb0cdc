// The instrument editor's fourteen fields on their own: which parameter byte each changes for
// each operator, the bits it owns, its bounds, and the text of its value box.
#include <gtest/gtest.h>

#include <string>

#include "screens/instrument_fields.h"

namespace voxar::screens {
namespace {

struct FieldCase {
    const char* name;
    int side, row;
    int modulator_byte, carrier_byte;
    uint8_t mask;  // the bits the field owns
    bool repeats;
};

// Written out from the panel's table, not from the program's.
const FieldCase kFields[] = {
    {"MULTIPLE", 0, 1, 1, 7, 0x0F, true},   {"KSR", 0, 2, 1, 7, 0x10, false},
    {"ENV TYPE", 0, 3, 1, 7, 0x20, false},  {"AMOD/VIBR", 0, 4, 1, 7, 0xC0, true},
    {"TOTAL LEV", 0, 5, 2, 8, 0x3F, true},  {"SCAL LEV", 0, 6, 2, 8, 0xC0, true},
    {"DECAY RAT", 1, 0, 3, 9, 0x0F, true},  {"ATTACK RT", 1, 1, 3, 9, 0xF0, true},
    {"RELEASE R", 1, 2, 4, 10, 0x0F, true}, {"SUBSTAIN", 1, 3, 4, 10, 0xF0, true},
    {"CONNECT", 1, 4, 5, 5, 0x01, false},   {"FEEDBACK", 1, 5, 5, 5, 0x0E, true},
    {"WAVE SEL", 1, 6, 6, 12, 0x03, true},
};

int Shift(uint8_t mask) {
    int s = 0;
    while (!(mask >> s & 1))
        ++s;
    return s;
}

TEST(InstrumentFields, EachFieldOwnsItsBitsWithinItsBounds) {
    for (const FieldCase& c : kFields) {
        SCOPED_TRACE(c.name);
        const InstrumentField& f =
            kInstrumentFields[static_cast<size_t>(c.side)][static_cast<size_t>(c.row)];
        EXPECT_EQ(FieldByte(f, 0), c.modulator_byte);
        EXPECT_EQ(FieldByte(f, 1), c.carrier_byte);
        EXPECT_EQ(f.repeats, c.repeats);
        const int shift = Shift(c.mask);
        const unsigned top = c.mask >> shift;
        const bool alone = std::string(c.name) == "WAVE SEL";
        for (uint8_t others : {uint8_t{0x00}, static_cast<uint8_t>(~c.mask)}) {
            // From 0 up to the top, one step a click, then no further; and back down to 0.
            uint8_t byte = others;
            for (unsigned v = 1; v <= top + 2; ++v) {
                byte = StepField(f, byte, true);
                const unsigned expected = std::min(v, top);
                EXPECT_EQ((byte & c.mask) >> shift, expected);
                EXPECT_EQ(byte & ~c.mask, alone ? 0 : others & ~c.mask);
            }
            for (int v = static_cast<int>(top) - 1; v >= -2; --v) {
                byte = StepField(f, byte, false);
                EXPECT_EQ((byte & c.mask) >> shift, static_cast<unsigned>(std::max(v, 0)));
            }
        }
    }
}

TEST(InstrumentFields, TheValueBoxesShowThreeDigitsAndTheTwoModulationBits) {
    struct TextCase {
        int side, row;
        uint8_t byte;
        int selected_operator;
        const char* text;
    };
    const TextCase cases[] = {
        {0, 0, 0xFF, 0, "000"}, {0, 0, 0x00, 1, "001"}, {0, 1, 0xF7, 0, "007"},
        {0, 2, 0x10, 0, "001"}, {0, 3, 0xDF, 0, "000"}, {0, 4, 0x80, 0, "1/0"},
        {0, 4, 0x40, 0, "0/1"}, {0, 5, 0xBF, 0, "063"}, {0, 6, 0xBF, 0, "002"},
        {1, 0, 0x5A, 0, "010"}, {1, 1, 0x5A, 0, "005"}, {1, 2, 0x77, 0, "007"},
        {1, 3, 0xF0, 0, "015"}, {1, 4, 0x0F, 0, "001"}, {1, 5, 0x0E, 0, "007"},
        {1, 5, 0xF0, 0, "120"},  // the whole byte shifted right by one
        {1, 6, 0xFE, 0, "002"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(FieldText(c.side, c.row, c.byte, c.selected_operator), c.text)
            << c.side << " " << c.row << " " << int{c.byte};
}

}  // namespace
}  // namespace voxar::screens
