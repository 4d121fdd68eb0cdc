/*
 * Supplies the table that NoteOfPeriod searches to turn a module's period into a note. Extended
 * copies the published three octaves of each finetune and appends the fourth, and PeriodTable
 * holds the result as a compile-time constant, so nothing has to be set up before its first use.
 * Row and column order are part of the meaning: the search takes the first match, and the column
 * alone gives octave and semitone. Period 856, for instance, stands in the rows of finetune 0 and
 * finetune -8, and the earlier row makes it a C rather than a C sharp.
 */
#pragma once
// The finetune period table published with the Amiga replay routine of the module format: the
// 16 finetunes in that routine's order (0..7, then -8..-1), each with three octaves of 12 periods
// (C to B, in Amiga clock ticks per sample), and a fourth octave derived here at compile time:
// the third octave's periods halved, rounded down.
#include <array>
#include <cstdint>

namespace voxar::files {

// Rows 0..7 are finetunes 0..7 and rows 8..15 are finetune + 16, so row 15 is finetune -1.
inline constexpr int kFinetunes = 16;
// Extended fills exactly four octaves: the three published ones and one derived. A larger count
// here would leave the added columns at 0.
inline constexpr int kPeriodOctaves = 4;
// NoteOfPeriod splits a column by this number: period 180 is column 27 of finetune 0, so octave 2,
// semitone 3, and the note byte is (2 + 1) x 16 + 3 + 1 = 52.
inline constexpr int kSemitones = 12;

using PeriodRow = std::array<uint16_t, kPeriodOctaves * kSemitones>;

namespace period_data {

// The three published octaves of each finetune.
inline constexpr uint16_t kPublished[kFinetunes][3 * kSemitones] = {
    // finetune 0
    {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
     302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113},
    // finetune 1
    {850, 802, 757, 715, 674, 637, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337, 318,
     300, 284, 268, 253, 239, 225, 213, 201, 189, 179, 169, 159, 150, 142, 134, 126, 119, 113},
    // finetune 2
    {844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335, 316,
     298, 282, 266, 251, 237, 224, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118, 112},
    // finetune 3
    {838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332, 314,
     296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118, 111},
    // finetune 4
    {832, 785, 741, 699, 660, 623, 588, 555, 524, 495, 467, 441, 416, 392, 370, 350, 330, 312,
     294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 124, 117, 110},
    // finetune 5
    {826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328, 309,
     292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116, 109},
    // finetune 6
    {820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325, 307,
     290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115, 109},
    // finetune 7
    {814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323, 305,
     288, 272, 256, 242, 228, 216, 204, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114, 108},
    // finetune -8
    {907, 856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339,
     320, 302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120},
    // finetune -7
    {900, 850, 802, 757, 715, 675, 636, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337,
     318, 300, 284, 268, 253, 238, 225, 212, 200, 189, 179, 169, 159, 150, 142, 134, 126, 119},
    // finetune -6
    {894, 844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335,
     316, 298, 282, 266, 251, 237, 223, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118},
    // finetune -5
    {887, 838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332,
     314, 296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118},
    // finetune -4
    {881, 832, 785, 741, 699, 660, 623, 588, 555, 524, 494, 467, 441, 416, 392, 370, 350, 330,
     312, 294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 123, 117},
    // finetune -3
    {875, 826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328,
     309, 292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116},
    // finetune -2
    {868, 820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325,
     307, 290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115},
    // finetune -1
    {862, 814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323,
     305, 288, 272, 256, 242, 228, 216, 203, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114},
};

// Runs at compile time and returns the complete table by value; every column of the
// zero-initialised rows is then written by one of the two inner loops.
constexpr std::array<PeriodRow, kFinetunes> Extended() {
    std::array<PeriodRow, kFinetunes> table{};
    for (int f = 0; f < kFinetunes; ++f) {
        for (int i = 0; i < 3 * kSemitones; ++i)
            table[f][i] = kPublished[f][i];
        // Half the period is twice the frequency, one octave up. Columns 24..35 are the source and
        // 36..47 the target; the integer division does the rounding down.
        for (int s = 0; s < kSemitones; ++s)
            table[f][3 * kSemitones + s] =
                static_cast<uint16_t>(kPublished[f][2 * kSemitones + s] / 2);
    }
    return table;
}

}  // namespace period_data

// PeriodTable[finetune][octave x 12 + semitone], octaves 0..3 (the song's octaves 1..4).
inline constexpr std::array<PeriodRow, kFinetunes> PeriodTable = period_data::Extended();

// The C of each octave in finetune 0, where every halving is exact: 856, 428, 214, 107. A shifted
// or missing column would stop the build here.
static_assert(PeriodTable[0][0] == 856 && PeriodTable[0][12] == 428 && PeriodTable[0][24] == 214 &&
              PeriodTable[0][36] == 107);
// The B of each octave, the last column of its group, where the rounding shows: 113 / 2 is stored
// as 56.
static_assert(PeriodTable[0][11] == 453 && PeriodTable[0][23] == 226 && PeriodTable[0][35] == 113 &&
              PeriodTable[0][47] == 56);

}  // namespace voxar::files
