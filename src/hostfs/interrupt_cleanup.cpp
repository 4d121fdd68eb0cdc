#include "hostfs/interrupt_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace voxar::hostfs {

namespace {

// The one piece of process-wide state: a signal handler can reach nothing else. Each slot holds
// one temporary file's path; its state says whether the handler may read it. Only atomics and
// plain characters, so the handler needs no lock and no allocation.
enum SlotState : int { kFree = 0, kFilling = 1, kListed = 2 };
struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX] = {};
};
static_assert(std::atomic<int>::is_always_lock_free);
constinit std::array<Slot, kMaxListedTemporaries> g_listed_temporaries{};

constexpr std::array<int, 3> kEndingSignals = {SIGINT, SIGTERM, SIGHUP};

// Async-signal-safe: atomic loads, unlink, sigaction and raise only.
extern "C" void RemoveTemporariesAndEnd(int signal_number) {
    for (Slot& slot : g_listed_temporaries) {
        if (slot.state.load(std::memory_order_acquire) == kListed) ::unlink(slot.path);
    }
    // SA_RESETHAND has put back the default action; the signal raised again ends the process
    // with the status it would have had.
    ::raise(signal_number);
}

// Installs the handler for the signals whose action is still the default one.
void InstallHandler() {
    for (int signal_number : kEndingSignals) {
        struct sigaction current {};
        if (::sigaction(signal_number, nullptr, &current) != 0) continue;
        bool default_action = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
        if (!default_action) continue;
        struct sigaction ours {};
        ours.sa_handler = RemoveTemporariesAndEnd;
        ours.sa_flags = SA_RESETHAND | SA_RESTART;
        sigemptyset(&ours.sa_mask);
        for (int other : kEndingSignals)
            sigaddset(&ours.sa_mask, other);
        ::sigaction(signal_number, &ours, nullptr);
    }
}

}  // namespace

InterruptCleanup::InterruptCleanup(const std::string& temporary_path) {
    static std::once_flag installed;
    std::call_once(installed, InstallHandler);
    if (temporary_path.size() >= PATH_MAX) return;
    for (size_t i = 0; i < g_listed_temporaries.size(); ++i) {
        Slot& slot = g_listed_temporaries[i];
        int expected = kFree;
        if (!slot.state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire))
            continue;
        std::memcpy(slot.path, temporary_path.c_str(), temporary_path.size() + 1);
        slot.state.store(kListed, std::memory_order_release);
        slot_ = static_cast<int>(i);
        return;
    }
}

InterruptCleanup& InterruptCleanup::operator=(InterruptCleanup&& other) noexcept {
    if (this != &other) {
        release();
        slot_ = other.slot_;
        other.slot_ = -1;
    }
    return *this;
}

void InterruptCleanup::release() {
    if (slot_ < 0) return;
    g_listed_temporaries[static_cast<size_t>(slot_)].state.store(kFree, std::memory_order_release);
    slot_ = -1;
}

}  // namespace voxar::hostfs
