/*
 * Runs one screen routine after the program's own start-up under a headless script, and keeps the
 * shots and the machine it leaves. The constructor does the whole run, with the shot paths first
 * turned into the scratch folder, so shot() and pc() read finished results. The start-up pictures
 * come the same way, with a routine that polls for input once.
 */
#include "screen_run.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/scripted_run.h"
#include "main_screen_run.h"
#include "state/segments.h"
#include "ui/events.h"

namespace voxar::shell::testing {

namespace {

// The script with every shot sent into `folder`.
std::string WithShotsIn(const std::string& script, const host::testing::ScratchFolder& folder) {
    std::istringstream lines(script);
    std::string line, out;
    while (std::getline(lines, line)) {
        // Only the name after the five characters of "shot " is replaced, by its path in the
        // folder; other lines pass unchanged.
        if (line.rfind("shot ", 0) == 0) line = "shot " + folder.file(line.substr(5));
        out += line + "\n";
    }
    return out;
}

}  // namespace

ScreenRun::ScreenRun(const std::string& script, const ScreenUnderTest& screen)
    : pc_(VoxarConfig()) {
    std::FILE* out = std::fopen(folder_.file("stdout.txt").c_str(), "w");
    host::HeadlessOutput output{out, out, "voxar"};
    host::ScriptedRun run = host::RunScripted(
        pc_, WithShotsIn(script, folder_),
        [&screen](pc::Machine& machine) {
            RunVoxarWith(machine, [&screen](pc::Machine& m, state::AppState& s, player::Player&) {
                screen(m, s);
            });
        },
        {}, output);
    std::fclose(out);
    if (run.script_error) ADD_FAILURE() << "script line " << run.script_error->line;
    status_ = run.status;
}

Screen ScreenRun::shot(const std::string& name) const {
    auto screen = ReadShot(folder_.file(name));
    if (!screen) {
        ADD_FAILURE() << "no shot " << name;
        // A full-size blank screen lets the caller go on indexing pixels after the failure is
        // recorded.
        return Screen(320 * 200, 0);
    }
    return *screen;
}

Screen PictureAt(const pc::Pc& pc, uint16_t segment) {
    // A segment counts in units of 16 bytes: 0xA000 becomes address 0xA0000.
    auto view = pc.memory().view(static_cast<uint32_t>(segment) << 4, 320 * 200);
    return Screen(view.begin(), view.end());
}

Pictures StartUpPictures() {
    // Until the program waits for input on the main screen.
    ScreenRun run("wait idle\n", [](pc::Machine& pc, state::AppState& state) {
        uint16_t event = 0;
        std::string key;
        ui::PollEvent(pc, state, event, key);
    });
    return {PictureAt(run.pc(), state::segments::kMainPicture),
            PictureAt(run.pc(), state::segments::kWidgetPicture)};
}

}  // namespace voxar::shell::testing
