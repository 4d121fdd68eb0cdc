/*
 * Converts names between host spelling, 8.3 text and the 11-character form, keeping no state
 * between calls. Split cuts a name once and its callers judge the parts: Normalize truncates a
 * base that is too long, AsDosName refuses it. AssignNames asks AsDosName which names of a
 * directory can stand and builds aliases for the rest. For matching, CompileMask and ToFcb produce
 * arrays that Matches compares position by position.
 */
#include "pc/dos_names.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace voxar::pc::dos_names {

namespace {

// Bytes from 80h up pass, so a UTF-8 letter outside ASCII counts as two or more characters against
// the 8 and 3 limits.
bool ValidCharacter(unsigned char c) {
    if (c < 0x20 || c == 0x7F) return false;
    static constexpr std::string_view kForbidden = " \"*+,./:;<=>?[\\]|";
    return kForbidden.find(static_cast<char>(c)) == std::string_view::npos;
}

char Upper(char c) {
    // The cast keeps bytes from 80h up from reaching toupper as negative values, for which it is
    // undefined.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// A name at its first dot: the base before it, the extension after it (a second dot stays in
// the extension, for the callers to refuse).
struct NameParts {
    std::string_view base, ext;
    bool has_dot = false;
};
// The parts are views into `name`, whose characters must outlive them.
NameParts Split(std::string_view name) {
    size_t dot = name.find('.');
    if (dot == std::string_view::npos) return {name, {}, false};
    return {name.substr(0, dot), name.substr(dot + 1), true};
}

}  // namespace

std::optional<std::string> Normalize(std::string_view name) {
    if (name == "." || name == "..") return std::string(name);
    const auto [base, ext, has_dot] = Split(name);
    if (ext.find('.') != std::string_view::npos) return std::nullopt;
    if (base.empty()) return std::nullopt;
    std::string out;
    for (char c : base.substr(0, 8)) {
        if (!ValidCharacter(static_cast<unsigned char>(c))) return std::nullopt;
        out.push_back(Upper(c));
    }
    // Characters past the eighth are dropped, yet a forbidden one among them still refuses the
    // name.
    for (char c : base.substr(std::min<size_t>(8, base.size())))
        if (!ValidCharacter(static_cast<unsigned char>(c))) return std::nullopt;
    if (!ext.empty()) {
        out.push_back('.');
        for (char c : ext.substr(0, 3)) {
            if (!ValidCharacter(static_cast<unsigned char>(c))) return std::nullopt;
            out.push_back(Upper(c));
        }
    }
    return out;
}

std::optional<std::string> AsDosName(std::string_view host_name) {
    if (host_name == "." || host_name == "..") return std::string(host_name);
    const auto [base, ext, has_dot] = Split(host_name);
    // Lengths are tested first because Normalize would cut "LONGFILENAME" to "LONGFILE" instead of
    // refusing it.
    if (base.empty() || base.size() > 8 || ext.size() > 3) return std::nullopt;
    if (has_dot && ext.empty()) return std::nullopt;  // "NAME." is not kept
    std::optional<std::string> normalized = Normalize(host_name);
    if (!normalized) return std::nullopt;
    // Lower and upper case are one name to DOS: a host name in mixed case still maps.
    return normalized;
}

// Copies letters as given while Matches compares exactly, so names must already be in upper case.
FcbName ToFcb(std::string_view dos_name) {
    FcbName fcb;
    fcb.fill(' ');
    if (dos_name == "." || dos_name == "..") {
        std::copy(dos_name.begin(), dos_name.end(), fcb.begin());
        return fcb;
    }
    const auto [base, ext, has_dot] = Split(dos_name);
    for (size_t i = 0; i < base.size() && i < 8; ++i)
        fcb[i] = base[i];
    for (size_t i = 0; i < ext.size() && i < 3; ++i)
        fcb[8 + i] = ext[i];
    return fcb;
}

std::string FromFcb(const FcbName& fcb) {
    std::string base(fcb.begin(), fcb.begin() + 8), ext(fcb.begin() + 8, fcb.end());
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    while (!ext.empty() && ext.back() == ' ')
        ext.pop_back();
    return ext.empty() ? base : base + "." + ext;
}

FcbName CompileMask(std::string_view mask) {
    FcbName pattern;
    pattern.fill(' ');
    size_t field_start = 0, field_end = 8, at = 0;
    for (char c : mask) {
        if (c == '.') {
            field_start = 8, field_end = 11, at = 8;
            continue;
        }
        if (c == '*') {
            for (size_t i = at; i < field_end; ++i)
                pattern[i] = '?';
            at = field_end;
            continue;
        }
        if (at < field_end) pattern[at++] = Upper(c);
    }
    (void)field_start;
    return pattern;
}

bool Matches(const FcbName& pattern, const FcbName& name) {
    for (size_t i = 0; i < 11; ++i)
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    return true;
}

std::vector<std::string> AssignNames(const std::vector<std::string>& host_names) {
    std::vector<std::string> names(host_names.size());
    std::set<std::string> taken;
    std::vector<size_t> need_alias;
    // Valid names claim theirs before any alias is made. Of two host names differing only in case
    // the first listed keeps the name: after "song.vxr", "SONG.VXR" becomes "SONG~1.VXR".
    for (size_t i = 0; i < host_names.size(); ++i) {
        if (auto dos = AsDosName(host_names[i]); dos && !taken.count(*dos)) {
            names[i] = *dos;
            taken.insert(*dos);
        } else {
            need_alias.push_back(i);
        }
    }
    std::sort(need_alias.begin(), need_alias.end(),
              [&](size_t a, size_t b) { return host_names[a] < host_names[b]; });
    for (size_t i : need_alias) {
        const std::string& host = host_names[i];
        size_t dot = host.rfind('.');
        std::string base, ext;
        // A leading dot starts no extension: ".config" gives the base "CONFIG", its dot skipped as
        // invalid. "My long song.tracker" gives "MYLONG" and "TRA".
        for (char c : host.substr(0, dot == 0 ? host.size() : dot))
            if (ValidCharacter(static_cast<unsigned char>(c)) && base.size() < 6)
                base.push_back(Upper(c));
        if (dot != std::string::npos && dot != 0)
            for (char c : host.substr(dot + 1))
                if (ValidCharacter(static_cast<unsigned char>(c)) && ext.size() < 3)
                    ext.push_back(Upper(c));
        if (base.empty()) base = "FILE";
        for (int n = 1;; ++n) {
            std::string suffix = "~" + std::to_string(n);
            // Six base characters leave room for "~1" to "~9"; from "~10" on the base gives way,
            // "MYLONG" becoming "MYLON~10", so eight are never exceeded.
            std::string candidate = base.substr(0, 8 - std::min<size_t>(8, suffix.size())) + suffix;
            if (!ext.empty()) candidate += "." + ext;
            if (taken.insert(candidate).second) {
                names[i] = candidate;
                break;
            }
        }
    }
    return names;
}

}  // namespace voxar::pc::dos_names
