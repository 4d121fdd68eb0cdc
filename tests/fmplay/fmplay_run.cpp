/*
 * Runs the fmplay executable through the shell in a throwaway folder and turns its register log
 * into data that tests can compare. PlaySong ties the steps together: it writes the song and
 * script, runs the binary beside them, then parses the log before the folder is removed. KeyOns
 * works on the parsed trace alone.
 */
#include "fmplay_run.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace voxar::fmplay::testing {

ScratchFolder::ScratchFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "voxar-fmplay-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `name` holds the real path only after this call.
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
    path_ = name;
}

ScratchFolder::~ScratchFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Outcome RunFmplayBinary(const ScratchFolder& folder, const std::string& arguments,
                        const std::string& shell_setup) {
    // `exec` puts fmplay in the shell's place, so a signal that ends it shows in the wait status
    // and yields -1 below.
    std::string command = "cd '" + folder.path().string() + "' && " +
                          (shell_setup.empty() ? "" : shell_setup + "; ") +
                          "exec '" FMPLAY_BINARY "' " + arguments +
                          " </dev/null >stdout.txt 2>stderr.txt";
    int raw = std::system(command.c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = ReadFile(folder.file("stdout.txt")).value_or("");
    o.err = ReadFile(folder.file("stderr.txt")).value_or("");
    return o;
}

OplTrace ParseOplLog(const std::string& text) {
    OplTrace trace;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        pc::Tick tick = 0;
        std::string reg, value;
        words >> tick >> reg;
        // A line is "tick end" or "tick reg value", the last two in hex: "120 B0 31" becomes {120,
        // 0xB0, 0x31}. A blank line makes stoul throw.
        if (reg == "end") {
            trace.end = tick;
            continue;
        }
        words >> value;
        trace.writes.push_back({tick, static_cast<uint8_t>(std::stoul(reg, nullptr, 16)),
                                static_cast<uint8_t>(std::stoul(value, nullptr, 16))});
    }
    return trace;
}

std::vector<KeyOn> KeyOns(const OplTrace& trace) {
    // Latest A0h..A8h value per channel, zero until written. A2h=57h, then B2h=31h (bit 5 set)
    // gives channel 2 with 57h and 31h; a repeated write with bit 5 set counts again.
    std::array<uint8_t, 9> a0{};
    std::vector<KeyOn> out;
    for (const LoggedWrite& w : trace.writes) {
        if (w.reg >= 0xA0 && w.reg <= 0xA8) a0[w.reg - 0xA0] = w.value;
        if (w.reg >= 0xB0 && w.reg <= 0xB8 && (w.value & 0x20) != 0) {
            const auto channel = static_cast<uint8_t>(w.reg - 0xB0);
            out.push_back({w.tick, channel, a0[channel], w.value});
        }
    }
    return out;
}

SongRun PlaySong(const std::string& song, const std::string& script) {
    ScratchFolder folder;
    WriteFile(folder.file("ZUZOVIZ.VXR"), song);
    WriteFile(folder.file("s.txt"), script);
    SongRun run;
    run.outcome = RunFmplayBinary(folder, "--headless --script s.txt --opl-log opl.log");
    // With no log file the trace is empty and has no `end`.
    run.trace = ParseOplLog(ReadFile(folder.file("opl.log")).value_or(""));
    return run;
}

}  // namespace voxar::fmplay::testing
