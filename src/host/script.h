#pragma once
// The headless frontend's script: one command a line, parsed in full before the machine starts so
// that a mistake anywhere stops the run at once, naming its line. `click` and `type` are expanded
// here into the presses, releases and waits they stand for.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pc/bios_keyboard.h"
#include "pc/mouse_driver.h"

namespace voxar::host {

// Runs the clock to the start of the frames-th retrace from now (0: no time passes).
struct WaitFrames {
    uint32_t frames = 0;
};
// Runs until the program has polled for a key with none pending, then one more frame.
struct WaitIdle {};
// Puts the pointer at a screen pixel (0..319, 0..199).
struct MovePointer {
    int x = 0, y = 0;
};
struct SetButton {
    pc::MouseButton button = pc::MouseButton::kLeft;
    bool down = false;
};
struct PressKey {
    pc::KeyPress key;
};
struct TakeShot {
    std::string path;
};
struct Quit {};

using Action = std::variant<WaitFrames, WaitIdle, MovePointer, SetButton, PressKey, TakeShot, Quit>;

struct Command {
    int line = 0;  // 1-based line of the script it came from
    Action action;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

struct ParsedScript {
    std::vector<Command> commands;
    std::optional<ScriptError> error;  // set when some line is wrong; commands are then incomplete
};

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;

ParsedScript ParseScript(std::string_view text);

}  // namespace voxar::host
