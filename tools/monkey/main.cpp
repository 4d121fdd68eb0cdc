// voxar-monkey: random clicks, drags and keys over every screen of the tracker, headless, looking
// for faults, hangs and unexpected ends; replays and shrinks what it finds.
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "monkey/sandbox.h"
#include "monkey/session.h"
#include "monkey/shrinker.h"

namespace {

using namespace voxar::monkey;
namespace fs = std::filesystem;

// Exit statuses of a replay, by what it found.
constexpr int kClean = 0;
// Also what a run returns when it has one or more findings of whatever kind; the statuses by kind
// come from replays.
constexpr int kFoundFault = 3;
constexpr int kFoundHang = 4;
constexpr int kFoundExit = 5;
// Set by StallWatchdog, which ends the process itself, so StatusFor does not return it.
constexpr int kStalled = 6;
constexpr int kUsage = 2;

// A kind other than "fault" or "exit" counts as a hang, so a new kind needs its own case here to
// be told apart. ShrinkFile compares these statuses between replays.
int StatusFor(const std::optional<Finding>& finding) {
    if (!finding) return kClean;
    if (finding->kind == "fault") return kFoundFault;
    if (finding->kind == "exit") return kFoundExit;
    return kFoundHang;
}

// Ends the process when the virtual clock stands still for 10 s of host time: the program is
// stuck in a loop that makes no time pass. The script written so far stays.
class StallWatchdog {
  public:
    explicit StallWatchdog(const std::atomic<uint64_t>& beat)
        : thread_([this, &beat](std::stop_token stop) {
              uint64_t last = beat.load();
              auto since = std::chrono::steady_clock::now();
              std::unique_lock lock(mutex_);
              while (!stop.stop_requested()) {
                  // The predicate is constantly false, so a wait ends after 500 ms or at once on a
                  // stop request. That keeps the destructor from waiting out the interval, and a
                  // stall is noticed at most about half a second after its 10 s.
                  wake_.wait_for(lock, stop, std::chrono::milliseconds(500), [] { return false; });
                  const uint64_t now = beat.load();
                  if (now != last) {
                      last = now;
                      since = std::chrono::steady_clock::now();
                  } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(10)) {
                      std::fprintf(stderr,
                                   "voxar-monkey: finding stalled: no virtual time passed "
                                   "for 10 s of host time\n");
                      std::fflush(stderr);
                      // _Exit runs no destructors: a normal end would have to wait for the stuck
                      // thread. For the same reason the work folder is not removed on this path.
                      std::_Exit(kStalled);
                  }
              }
          }) {}

  private:
    std::mutex mutex_;
    std::condition_variable_any wake_;
    // Declared last on purpose: the thread starts once the mutex and the condition variable exist,
    // and is stopped and joined before they are destroyed.
    std::jthread thread_;
};

// Reads in binary so the script reaches the replay byte for byte. A file that can't be opened
// gives an empty string, not an error.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Screens with zero events are printed too, so the ones a run did not reach show up in the list.
void PrintCounts(const ScreenCounts& counts, std::ostream& out) {
    for (int i = 0; i < kScreenCount; ++i) {
        out << "screen " << ScreenName(static_cast<Screen>(i)) << " events "
            << counts.events[static_cast<size_t>(i)] << " visits "
            << counts.visits[static_cast<size_t>(i)] << "\n";
    }
}

// Seeds one after another; each goes on with new sessions after a quit until its events are sent.
int RunSeeds(uint64_t first, uint64_t seeds, uint64_t events, const fs::path& out,
             const SessionPlace& place, bool keep) {
    fs::create_directories(out);
    ScreenCounts total;
    Extremes extremes;
    std::map<uint16_t, uint64_t> errors;
    int findings = 0;
    for (uint64_t seed = first; seed < first + seeds; ++seed) {
        // One source serves all sessions of a seed, so a later session goes on from the random
        // state the earlier ones left. Such a session can't be repeated by starting the seed
        // afresh; its script is what replays it.
        EventSource source(seed);
        uint64_t sent = 0;
        // With 2000 events asked for, a session that quits after 700 is followed by one that may
        // send the remaining 1300.
        for (int session = 0; sent < events; ++session) {
            const std::string name = "seed-" + std::to_string(seed) + "-" + std::to_string(session);
            std::ofstream script(out / (name + ".txt"));
            SessionResult result = RunMonkey(source, events - sent, place, script);
            script.close();
            sent += result.events;
            total.add(result.counts);
            extremes.add(result.extremes);
            for (const auto& [number, count] : result.errors)
                errors[number] += count;
            if (result.finding) {
                ++findings;
                std::ofstream(out / (name + ".finding"))
                    << result.finding->kind << " " << result.finding->detail << "\n";
                std::cout << name << ": finding " << result.finding->kind << ": "
                          << result.finding->detail << "\n";
            } else if (!keep) {
                fs::remove(out / (name + ".txt"));  // clean: only findings keep their script
            }
            // A session that sent nothing leaves `sent` as it was, and without this break the loop
            // could start sessions for ever.
            if (result.events == 0) break;
            std::cout << name << ": " << result.events << " events"
                      << (result.quit ? ", ended by the quit" : "") << ", end tick "
                      << result.end_tick << " screen crc " << result.screen_crc << "\n";
        }
    }
    PrintCounts(total, std::cout);
    std::cout << extremes << "\n";
    std::cout << "error reports";
    for (const auto& [number, count] : errors)
        std::cout << " " << number << ":" << count;
    std::cout << "\n";
    // Named after the first seed, so runs over different seed ranges can share one output folder
    // without overwriting each other's counts.
    std::ofstream counts(out / ("counts-" + std::to_string(first) + ".txt"));
    PrintCounts(total, counts);
    std::cout << "findings " << findings << "\n";
    return findings == 0 ? kClean : kFoundFault;
}

// ReplayInChild reads this output: the line must begin with "finding " and have a colon after the
// kind, or shrinking loses its signature.
int ReplayFile(const fs::path& script, const SessionPlace& place) {
    SessionResult result = Replay(ReadAll(script), place);
    if (result.finding)
        std::cout << "finding " << result.finding->kind << ": " << result.finding->detail << "\n";
    else
        std::cout << (result.quit ? "clean, ended by the quit" : "clean") << "\n";
    std::cout << "end tick " << result.end_tick << " screen crc " << result.screen_crc << "\n";
    return StatusFor(result.finding);
}

// A replay in a child process (a sanitizer ends the process): its status and first report line.
struct Outcome {
    // Stays -1 when the child could not be started, a value no exit status can have.
    int status = -1;
    // The matching line up to a colon. "finding fault: ..." is searched from position 8, just past
    // "finding ", and gives "finding fault"; the detail is dropped, so it may change while the
    // script shrinks.
    std::string signature;
};

Outcome ReplayInChild(const std::string& self, const std::string& script, const fs::path& demo,
                      const fs::path& mods, const fs::path& work) {
    // Beside the work folder and not in it, because the child removes that folder when it ends.
    const fs::path candidate = work.string() + "-candidate.txt";
    // The unnamed stream closes at the end of this statement, so the whole script is on disk
    // before the child opens it.
    std::ofstream(candidate, std::ios::binary) << script;
    // Sanitizers report on stderr, so it is joined to stdout to pass through the same pipe.
    const std::string command = "'" + self + "' replay '" + candidate.string() + "' --demo '" +
                                demo.string() + "' --mods '" + mods.string() + "' --work '" +
                                work.string() + "' 2>&1";
    Outcome outcome;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return outcome;
    char line[4096];
    // Reads on after the signature is found: closing the pipe early could kill a child that is
    // still writing and change its status.
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        const std::string text = line;
        // The finding's kind, or a sanitizer's summary: what must stay the same.
        if (outcome.signature.empty() &&
            (text.rfind("finding ", 0) == 0 || text.find("SUMMARY: ") != std::string::npos ||
             text.find("runtime error") != std::string::npos))
            outcome.signature = text.substr(0, text.find(':', text.find("finding ") == 0 ? 8 : 0));
    }
    const int status = pclose(pipe);
    // A death by signal becomes 128 plus its number, for example 134 for SIGABRT (6). A shell
    // reports a killed command the same way, so the result is equal whether the shell stays in
    // between or is replaced by the child.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

int ShrinkFile(const fs::path& script, const fs::path& output, const fs::path& demo,
               const fs::path& mods, const fs::path& work) {
    char self[4096];
    // Finds the running binary itself, however it was started, so the children run the same build.
    // readlink writes no terminator, hence the spare byte and the line that sets it.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return kUsage;
    self[length] = '\0';
    // The reference run: its status and signature are what each shorter candidate must reproduce.
    const Outcome original = ReplayInChild(self, ReadAll(script), demo, mods, work);
    if (original.status == kClean) {
        std::cerr << "voxar-monkey: " << script << " does not fail\n";
        return kUsage;
    }
    std::cout << "shrinking: status " << original.status << ", " << original.signature << "\n";
    int tries = 0;
    // The test keeps a candidate only if both status and signature match. A script that faulted
    // (3) and now hangs (4) is turned down, so shrinking can't drift from one failure to another.
    const std::string shrunk = Shrink(ReadAll(script), [&](const std::string& candidate) {
        const Outcome outcome = ReplayInChild(self, candidate, demo, mods, work);
        ++tries;
        return outcome.status == original.status && outcome.signature == original.signature;
    });
    std::ofstream(output, std::ios::binary) << shrunk;
    std::cout << "shrunk in " << tries << " replays to "
              << std::count(shrunk.begin(), shrunk.end(), '\n') << " lines: " << output << "\n";
    return kClean;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"voxar-monkey: random input over every screen of the tracker, headless"};
    app.require_subcommand(1);
    std::string demo = VOXAR_DEMO_DIR;
    // The process number keeps monkeys that run at the same time out of each other's sandbox.
    std::string work = "/tmp/voxar-monkey-" + std::to_string(getpid());
    app.add_option("--demo", demo, "The demo folder copied into each sandbox (only read)");
    app.add_option("--work", work, "The sandbox folder (made afresh for each session)");

    auto* run = app.add_subcommand("run", "Send random events, seed after seed");
    uint64_t seed = 1, seeds = 1, events = 2000;
    std::string out = "monkey-out";
    run->add_option("--seed", seed, "The first seed");
    run->add_option("--seeds", seeds, "How many seeds, from the first");
    run->add_option("--events", events, "Events for each seed");
    run->add_option("--out", out, "Where scripts of findings and the counts go");
    bool keep = false;
    run->add_flag("--keep", keep, "Keep the scripts of clean sessions too");

    auto* replay = app.add_subcommand("replay", "Run a script under the monkey's checks");
    std::string script;
    replay->add_option("script", script, "The script")->required();

    auto* shrink = app.add_subcommand("shrink", "Shrink a failing script");
    std::string shrunk = "shrunk.txt";
    shrink->add_option("script", script, "The failing script")->required();
    shrink->add_option("-o,--output", shrunk, "The shrunk script");

    auto* sandbox = app.add_subcommand("sandbox", "Make a sandbox folder, to replay in with voxar");
    std::string folder;
    sandbox->add_option("folder", folder, "The folder (its DEMO folder is the one to start in)")
        ->required();

    // Options of `run` alone: a script names its machine in its first line, see MachineLine.
    uint32_t xms_kb = 16384;
    bool no_mouse = false;
    run->add_option("--xms-kb", xms_kb, "Extended memory the machine offers (as voxar's option)");
    run->add_flag("--no-mouse", no_mouse, "No mouse driver (as voxar's option)");

    std::string mods;
    // These repeat the options of the app itself on the same variables, so they are also accepted
    // after the subcommand's name, which is where ReplayInChild puts them.
    for (auto* command : {run, replay, shrink, sandbox}) {
        command->add_option("--demo", demo, "The demo folder copied into each sandbox");
        command->add_option("--work", work, "The sandbox folder");
        command->add_option("--mods", mods, "A folder whose .mod files each sandbox gets too");
    }
    // On --help or a bad command line this macro returns from main with CLI11's own status.
    CLI11_PARSE(app, argc, argv);

    int status = kUsage;
    // Returns before the cleanup at the end, and the folder made here stays for the user.
    if (*sandbox) {
        MakeSandbox(folder, demo, mods);
        return kClean;
    }
    // No watchdog in this process: each candidate is replayed by a child that has its own, so a
    // stall ends that child and not the shrinking.
    if (*shrink) {
        status = ShrinkFile(script, shrunk, demo, mods, work);
    } else {
        // Declared before the watchdog, which holds a reference to it and is therefore joined
        // before the counter goes away.
        std::atomic<uint64_t> beat{0};
        const StallWatchdog watchdog(beat);
        const SessionPlace place{work, demo, mods, &beat, {xms_kb, !no_mouse}};
        status = *run ? RunSeeds(seed, seeds, events, out, place, keep) : ReplayFile(script, place);
    }
    std::error_code ec;
    // Whatever folder --work names is deleted here with all its contents. The error code overload
    // keeps a failed removal from throwing and hiding the status.
    fs::remove_all(work, ec);
    return status;
}
