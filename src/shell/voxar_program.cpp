#include "shell/voxar_program.h"

#include "machine/far_memory.h"
#include "machine/flat_memory.h"
#include "machine/memory_manager.h"
#include "machine/text_dialog.h"
#include "machine/typematic.h"
#include "machine/video_mode.h"
#include "player/player.h"
#include "screens/meters.h"
#include "screens/status_panel.h"
#include "shell/error_report.h"
#include "shell/host_quit_hook.h"
#include "shell/image_check.h"
#include "shell/main_screen.h"
#include "song/flat_song_memory.h"
#include "state/app_state.h"
#include "ui/pictures.h"
#include "ui/pointer.h"
#include "ui/program_image/program_image.h"

namespace voxar::shell {

namespace {

constexpr const char* kWelcome = "WELCOME INTO THE ULTIMATE SHIP EDITOR FOR SPEAKER/ADLIB/SBPRO.";

}  // namespace

void RunVoxar(pc::Machine& pc) {
    RunVoxarWith(pc, [](pc::Machine& machine, state::AppState& state, player::Player& engine) {
        MainLoop(machine, state, engine);
    });
}

void RunVoxarWith(pc::Machine& pc, const MainScreen& mainScreen) {
    state::AppState state;
    const InstalledErrorReport error_report(pc, state);
    const InstalledHostQuitHook quit_hook(pc, state);
    state.StatusMessage = kWelcome;
    // One engine for the whole run, reading the song in the extended-memory block (which the
    // memory manager allocates below; the view reads the block's bounds when it is asked).
    const song::FlatSongMemory song_memory(pc, state.Memory);
    player::Player engine(pc.cpu(), song_memory);

    CheckProgramImage(pc, state);
    machine::StartFlatMemory(pc, state.Memory,
                             [&pc](std::string_view title, std::string_view message) {
                                 return machine::TextModeMessageDialog(pc, title, message);
                             });

    // The rest of the start values (the song variables, the timer divisor, the pointer bounds,
    // the buffer segments, the note tables) are the state record's own.
    machine::SetFastTypematic(pc);  // its result does not matter

    machine::SetVideoMode(pc, 0x13);
    ui::LoadPictures(pc, state, ui::kPictureOffset);  // resets the mouse on the way
    screens::CaptureMeterRamp(state);
    ui::LoadPointerShape(state);

    machine::FlatFillDwords(pc, state.Memory.PatternAreaAddress, 0, 16384);
    machine::FlatFillDwords(pc, state.Memory.SongAddress, 0, 16384);

    machine::FarCopyDwords(pc, state.MainPictureSegment, 0, state::segments::kScreen, 0, 16000);
    screens::MeterFadeOut(pc, state);  // the meters, drawn lit, empty from the top

    screens::ShowStatusPanel(pc, state);
    mainScreen(pc, state, engine);
}

}  // namespace voxar::shell
