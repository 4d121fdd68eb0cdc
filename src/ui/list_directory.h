#pragma once
// The directory list of the file selector: the names that find first / find next (DOS 4Eh, 4Fh)
// report, packed as 11-byte records one after the other in a list buffer.
#include <cstdint>
#include <string_view>

#include "pc/machine.h"

namespace voxar::ui {

// A record: bytes 0..7 the name before its first dot, bytes 8..10 the part after it, both padded
// with blanks; the dot is dropped (".." is 8 blanks, a dot and 2 blanks).
inline constexpr uint16_t kListEntrySize = 11;
inline constexpr uint16_t kListNameLength = 8;
inline constexpr uint16_t kListExtensionLength = 3;
// 5958 records take 65538 bytes: two more than a segment holds, so records are addressed by
// their linear address (ListEntryAt) and never wrap onto the first ones.
inline constexpr uint16_t kMaxListEntries = 5958;

// Search attributes.
inline constexpr uint16_t kListFiles = 0x20;        // every entry DOS returns is taken
inline constexpr uint16_t kListDirectories = 0x10;  // only entries whose attribute is exactly 10h

// Where record index of a list that starts at segment:offset lies, as a segment:offset whose
// offset is below 16: the segment advances with the list, so every record has an address of its
// own in the first megabyte.
struct ListEntryAddress {
    uint16_t segment = 0;
    uint16_t offset = 0;
};
ListEntryAddress ListEntryAt(uint16_t segment, uint16_t offset, uint32_t index);

// Fills records from segment:offset on with the entries that match mask (a DOS wildcard, at most
// 200 characters are passed) and the attribute. count: in, the most to store (no more than 5958);
// out, the number stored. A search that finds nothing stores nothing and raises no error.
void ListDirectory(pc::Machine& pc, std::string_view mask, uint16_t attribute, uint16_t segment,
                   uint16_t offset, uint16_t& count);

}  // namespace voxar::ui
