#pragma once
// What the file commands leave on the STATUS line: the format complaints the files have always
// given, and the messages of our own for what a disk can do to a load or a save.
namespace voxar::files {

inline constexpr const char* kNotOurFormat = "ERROR: FILE IS NOT A GOOD VOXAREL FORMAT!";
inline constexpr const char* kNotOurSampleFormat = "NOT GOOD VOXAREL SAMPLE FORMAT!";
inline constexpr const char* kNotAModuleMessage =
    "ERROR: NOT A STANDART 31 INSTRUMENTS AMIGA MODULE!";
// The module import's dialog.
inline constexpr const char* kDialogTitle = "VOXAREL 2.4";
inline constexpr const char* kNotAModuleDialog = "NOT AN AMIGA MODULE !";
// A file that ends before its header says it does: what is missing loads as zeros.
inline constexpr const char* kFileTooShort = "WARNING: FILE TOO SHORT, MISSING BYTES READ AS 0!";
// The track marked for copying lies in no pattern of the song (NUM PATT was lowered since).
inline constexpr const char* kTrackNotInSong = "ERROR: MARKED TRACK NOT IN THE SONG, NOT LOADED!";

// A save that could not complete; the previous file stays as it was.
struct SaveMessages {
    const char* not_created;  // refused at its creation (read-only file or folder)
    const char* disk_full;    // a write came back short
    const char* failed;       // the close could not put the new file in place
};
inline constexpr SaveMessages kSongSave = {"ERROR: FILE CANNOT BE WRITTEN, SONG NOT SAVED!",
                                           "ERROR: DISK FULL, SONG NOT SAVED!",
                                           "ERROR: DISK ERROR, SONG NOT SAVED!"};
inline constexpr SaveMessages kSampleSave = {"ERROR: FILE CANNOT BE WRITTEN, SAMPLE NOT SAVED!",
                                             "ERROR: DISK FULL, SAMPLE NOT SAVED!",
                                             "ERROR: DISK ERROR, SAMPLE NOT SAVED!"};
inline constexpr SaveMessages kTrackSave = {"ERROR: FILE CANNOT BE WRITTEN, TRACK NOT SAVED!",
                                            "ERROR: DISK FULL, TRACK NOT SAVED!",
                                            "ERROR: DISK ERROR, TRACK NOT SAVED!"};
// The text header has two hexadecimal digits for the instrument count.
inline constexpr const char* kTooManyInstruments =
    "ERROR: 255 INSTRUMENTS AT MOST, LOWER NB INSTR!";

}  // namespace voxar::files
