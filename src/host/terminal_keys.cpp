#include "host/terminal_keys.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>

#include "host/key_codes.h"

namespace voxar::host {

namespace {

// The one process-wide state of the host: what a signal handler needs to put the terminal back
// before the signal ends the process. A handler may touch nothing but such plain data (and
// async-signal-safe calls); it is set before the handlers are installed and cleared after they
// are removed, and only one terminal is ever in raw mode.
struct SavedTerminal {
    int fd = -1;
    termios mode{};
};
SavedTerminal g_saved_terminal;                   // NOLINT: see above
volatile std::sig_atomic_t g_terminal_saved = 0;  // NOLINT: see above
constexpr int kRestoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void RestoreTerminalAndReraise(int signal_number) {
    if (g_terminal_saved != 0) tcsetattr(g_saved_terminal.fd, TCSANOW, &g_saved_terminal.mode);
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal_number, &plain, nullptr);
    raise(signal_number);  // ends the process as the signal would have
}

void SetHandlers(bool restoring) {
    struct sigaction action {};
    action.sa_handler = restoring ? RestoreTerminalAndReraise : SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : kRestoringSignals)
        sigaction(s, &action, nullptr);
}

}  // namespace

std::unique_ptr<TerminalKeys> TerminalKeys::Open(int fd) {
    if (isatty(fd) == 0 || g_terminal_saved != 0) return nullptr;
    termios saved{};
    if (tcgetattr(fd, &saved) != 0) return nullptr;
    g_saved_terminal = {fd, saved};
    g_terminal_saved = 1;
    SetHandlers(true);

    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));  // ISIG stays: Ctrl+C interrupts
    raw.c_cc[VMIN] = 0;                                      // reads never wait
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &raw) != 0) {
        SetHandlers(false);
        g_terminal_saved = 0;
        return nullptr;
    }
    return std::make_unique<TerminalKeys>(fd, saved);
}

TerminalKeys::~TerminalKeys() {
    tcsetattr(fd_, TCSANOW, &saved_);
    SetHandlers(false);
    g_terminal_saved = 0;
}

std::vector<pc::KeyPress> TerminalKeys::take_keys() {
    std::vector<pc::KeyPress> keys;
    unsigned char bytes[64];
    for (;;) {
        ssize_t got = read(fd_, bytes, sizeof bytes);
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i)
            keys.push_back(KeyForTerminalByte(bytes[i]));
    }
    return keys;
}

pc::KeyPress KeyForTerminalByte(unsigned char byte) {
    std::optional<pc::KeyPress> key;
    switch (byte) {
        case 27:
            key = KeyForName("esc");
            break;
        case '\r':
        case '\n':
            key = KeyForName("enter");
            break;
        case 8:
        case 127:
            key = KeyForName("backspace");
            break;
        case '\t':
            key = KeyForName("tab");
            break;
        default:
            key = KeyForCharacter(static_cast<char>(byte));
            break;
    }
    return key.value_or(pc::KeyPress{byte, 0});
}

}  // namespace voxar::host
