#pragma once
// What the file commands leave on the STATUS line: the format complaint the files have always
// given, and the messages of our own for what a disk can do to a load or a save.
namespace voxar::files {

inline constexpr const char* kNotOurFormat = "ERROR: FILE IS NOT A GOOD VOXAREL FORMAT!";
// A file that ends before its header says it does: what is missing loads as zeros.
inline constexpr const char* kFileTooShort = "WARNING: FILE TOO SHORT, MISSING BYTES READ AS 0!";
// A save that could not complete; the previous file stays as it was.
inline constexpr const char* kSaveNotCreated = "ERROR: FILE CANNOT BE WRITTEN, SONG NOT SAVED!";
inline constexpr const char* kSaveDiskFull = "ERROR: DISK FULL, SONG NOT SAVED!";
inline constexpr const char* kSaveFailed = "ERROR: DISK ERROR, SONG NOT SAVED!";
// The text header has two hexadecimal digits for the instrument count.
inline constexpr const char* kTooManyInstruments =
    "ERROR: 255 INSTRUMENTS AT MOST, LOWER NB INSTR!";

}  // namespace voxar::files
