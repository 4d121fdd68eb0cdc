/*
 * Turns a user's actions into script text and runs the tracker on it in two ways. The click
 * builders end in a wait for idle, so their results can be joined in the order the user acts.
 * BinaryRun writes the text to a scratch folder, runs the executable there and keeps its status
 * and output, with shots read on request. RunInProcess runs RunVoxar on the caller's machine
 * instead, and SongAddress finds the song there once the program holds its memory block.
 */
#include "main_screen_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "host/parts_run.h"
#include "shell/voxar_machine.h"
#include "shell/voxar_program.h"

namespace voxar::shell::testing {

std::string Click(int x, int y) {
    return "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait idle\n";
}

// Arrows are 8 pixels apart and rows 11, so kDown in row 2 clicks at (99, 27).
std::string ClickArrow(int row, int arrow, int times) {
    std::string lines;
    for (int i = 0; i < times; ++i)
        lines += Click(91 + 8 * arrow, 11 * row + 5);
    return lines;
}

std::string ClickDevice(int device) {
    return Click(112, 10 * (device - 1) + 4);
}

std::string ClickMenu(int row, int column) {
    return Click(140 + 40 * column, 11 * row + 4);
}

std::string HoldArrow(int row, int arrow, int frames) {
    return "move " + std::to_string(91 + 8 * arrow) + " " + std::to_string(11 * row + 5) +
           "\nwait 2\ndown left\nwait " + std::to_string(frames) + "\nup left\nwait idle\n";
}

std::string Settle() {
    return "move 319 199\nwait idle\n";
}

std::string Shot(const std::string& name) {
    return "shot " + name + "\n";
}

std::string InSelector(const std::string& typed) {
    return Click(128, 136) + "type " + typed + "\nkey enter\nwait idle\n" + Click(130, 146);
}

BinaryRun::BinaryRun(const std::string& script, const std::string& arguments) {
    host::testing::WriteFile(folder_.file("script.txt"), script);
    std::string command = "cd '" + folder_.path().string() +
                          "' && '" VOXAR_BINARY "' --headless --script script.txt " + arguments +
                          " >stdout.txt 2>stderr.txt";
    int raw = std::system(command.c_str());
    // If the shell did not exit normally there is no exit code to read, and -1 stands for that.
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    out_ = host::testing::ReadFile(folder_.file("stdout.txt")).value_or("");
    err_ = host::testing::ReadFile(folder_.file("stderr.txt")).value_or("");
}

Screen BinaryRun::shot(const std::string& name) const {
    auto screen = ReadShot(folder_.file(name));
    if (!screen) {
        ADD_FAILURE() << "no shot " << name << "; stderr: " << err_;
        // A full-size blank screen lets the caller go on comparing pixels; the failure is already
        // recorded.
        return Screen(320 * 200, 0);
    }
    return *screen;
}

pc::PcConfig VoxarConfig(uint32_t xms_kb) {
    pc::PcConfig config;
    config.xms_free_kb = xms_kb;
    return VoxarMachineConfig(config);
}

InProcessRun RunInProcess(pc::Pc& pc, std::vector<Part> parts) {
    host::testing::PartsRun run = host::testing::RunInParts(pc, std::move(parts), RunVoxar);
    return {run.status, std::move(run.out)};
}

uint32_t SongAddress(pc::Pc& pc) {
    // Straight to the routines, so that asking takes no time of the running program.
    pc::Registers multiplex;
    multiplex.ax = 0x4310;  // the driver's entry point in ES:BX
    pc.call_routine(pc.cpu().vector(0x2F), multiplex);
    pc::Registers lock;
    lock.ax = 0x0C00;  // lock: DX:BX = linear address of the block
    lock.dx = 1;       // the first handle the driver hands out
    pc.call_routine({multiplex.es, multiplex.bx}, lock);
    EXPECT_EQ(lock.ax, 1) << "the program holds no extended-memory block";
    // DX is widened before the shift, so that its top bit cannot overflow an int: DX 0x0011 with
    // BX 0x0400 gives 0x00110400.
    return static_cast<uint32_t>(lock.dx) << 16 | lock.bx;
}

}  // namespace voxar::shell::testing
