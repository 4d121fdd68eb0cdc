/*
 * Runs a DOS directory search and packs the names it keeps into blank-padded records of fixed size
 * in conventional memory. DOS leaves a result in the disk transfer area, from which attribute and
 * name are read before find next overwrites them. A search that finds nothing and one that DOS
 * refuses look the same to the caller: count is 0.
 */
#include "ui/list_directory.h"

#include <algorithm>
#include <array>
#include <string>

#include "machine/far_memory.h"
#include "pc/dos_functions.h"
#include "ui/dos_call.h"
#include "ui/work_buffers.h"

namespace voxar::ui {

namespace {

using pc::DosAx;
using pc::DosFunction;

// What find first and find next leave in the disk transfer area.
constexpr uint16_t kDtaAttribute = 21;
constexpr uint16_t kDtaName = 30;
constexpr uint16_t kDtaNameLength = 13;  // "NAME.EXT" and its zero, at most

// The record of name: the part before its first dot at bytes 0.., the part after it at 8..
std::array<uint8_t, kListEntrySize> EntryRecord(std::string_view name) {
    std::array<uint8_t, kListEntrySize> record;
    record.fill(' ');
    // The first dot splits the name; without one the whole name is the base. "." becomes a blank
    // record and ".." a blank name with a dot as extension.
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    // DOS names are 8.3; the limits keep a longer one from spilling into the next record.
    std::copy_n(base.begin(), std::min<size_t>(base.size(), kListNameLength), record.begin());
    std::copy_n(extension.begin(), std::min<size_t>(extension.size(), kListExtensionLength),
                record.begin() + kListNameLength);
    return record;
}

std::string FoundName(pc::Machine& pc, uint16_t dtaSegment, uint16_t dtaOffset) {
    std::string name;
    for (uint16_t i = 0; i < kDtaNameLength; ++i) {
        const auto c = static_cast<char>(
            machine::FarReadByte(pc, dtaSegment, static_cast<uint16_t>(dtaOffset + kDtaName + i)));
        if (c == 0) break;
        name.push_back(c);
    }
    return name;
}

}  // namespace

ListEntryAddress ListEntryAt(uint16_t segment, uint16_t offset, uint32_t index) {
    // The address is brought to an offset below 16, so that adding a record's bytes cannot run
    // over the end of the segment: linear 0x20021 becomes 2002:0001.
    const uint32_t linear = (static_cast<uint32_t>(segment) << 4) + offset + kListEntrySize * index;
    return {static_cast<uint16_t>(linear >> 4), static_cast<uint16_t>(linear & 0xF)};
}

void ListDirectory(pc::Machine& pc, std::string_view mask, uint16_t attribute, uint16_t segment,
                   uint16_t offset, uint16_t& count) {
    // count brings the room in and from here on is the number of records written.
    const uint16_t most = std::min(count, kMaxListEntries);
    count = 0;
    const machine::RegisterBlock dta = CallDos(pc, DosAx(DosFunction::kGetDta));
    const uint16_t path = StageDosPath(pc, mask);
    machine::RegisterBlock found =
        CallDos(pc, DosAx(DosFunction::kFindFirst), 0, attribute, work::kSegment, path);
    while (!found.Carry() && count < most) {
        const uint16_t entryAttribute =
            machine::FarReadByte(pc, dta.ES, static_cast<uint16_t>(dta.BX + kDtaAttribute));
        // Find first with the directory attribute also returns plain files, so directories are
        // checked again. The match is exact: an entry with further attribute bits is left out.
        if (attribute == kListFiles || entryAttribute == attribute) {
            const auto record = EntryRecord(FoundName(pc, dta.ES, dta.BX));
            const ListEntryAddress at = ListEntryAt(segment, offset, count);
            for (uint16_t i = 0; i < kListEntrySize; ++i)
                machine::FarWriteByte(pc, at.segment, static_cast<uint16_t>(at.offset + i),
                                      record[i]);
            ++count;
        }
        // The search state lies in the transfer area, so find next needs no path.
        if (count < most) found = CallDos(pc, DosAx(DosFunction::kFindNext));
    }
}

}  // namespace voxar::ui
