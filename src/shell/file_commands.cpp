#include "shell/file_commands.h"

#include <string>

#include "files/file_messages.h"
#include "files/module_import.h"
#include "files/sample_file.h"
#include "files/song_file.h"
#include "files/track_file.h"
#include "machine/flat_memory.h"
#include "screens/status_panel.h"
#include "shell/main_screen.h"
#include "shell/message_dialog.h"
#include "song/song_model.h"
#include "ui/file_selector.h"

namespace voxar::shell {

namespace {

// The file selector's answer for a mask; empty when the user cancelled.
std::string ChooseFile(pc::Machine& pc, state::AppState& state, const char* mask) {
    std::string name = mask;
    ui::FileSelector(pc, state, name);
    return name;
}

// The name the file selector offers next time: the chosen one without its extension.
void RememberSongName(state::AppState& state, const std::string& name) {
    state.SongFileBase = name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string();
}

// What a load changed: the pattern at the current position, and the whole panel.
void ShowLoadedSong(pc::Machine& pc, state::AppState& state) {
    state.CurrentPattern = static_cast<int16_t>(machine::FlatReadByte(
        pc, song::OrderEntryAddress(state, static_cast<uint16_t>(state.CurrentPosition))));
    screens::ShowStatusPanel(pc, state);
}

}  // namespace

void LoadSongCommand(pc::Machine& pc, state::AppState& state) {
    state.StatusMessage.clear();
    const std::string name = ChooseFile(pc, state, "*.VXR");
    if (name.empty()) return;
    RememberSongName(state, name);
    files::LoadSong(pc, state, name);
    ShowLoadedSong(pc, state);
    // Only a load that worked set a device; a failed one leaves none to mark.
    HighlightDevice(pc, state.OutputDevice);
    state.TrackClipboard = 0;
}

void SaveSongCommand(pc::Machine& pc, state::AppState& state) {
    state.StatusMessage.clear();
    const std::string name = ChooseFile(pc, state, "*.VXR");
    if (name.empty()) return;
    RememberSongName(state, name);
    files::SaveSong(pc, state, name);
}

void LoadSamplesCommand(pc::Machine& pc, state::AppState& state) {
    state.StatusMessage.clear();
    if (MessageDialog(pc, state, "VOXAREL 2.4", "LOAD ALL       SAMPLES ?") != kAnswerOk) {
        // CANCEL: the current instrument from a sample file.
        const std::string name = ChooseFile(pc, state, "*.SPL");
        if (!name.empty()) files::LoadSampleFile(pc, state, name);
        // The current instrument may have a new name.
        screens::ShowNameField(pc, state);
        return;
    }
    const std::string name = ChooseFile(pc, state, "*.VXR");
    if (name.empty()) return;
    files::LoadSongInstruments(pc, state, name);
    // The song name and the order list came from the file: the panel shows them anew.
    ShowLoadedSong(pc, state);
}

void SaveSampleCommand(pc::Machine& pc, state::AppState& state) {
    state.StatusMessage.clear();
    const std::string name = ChooseFile(pc, state, "*.SPL");
    if (!name.empty()) files::SaveSampleFile(pc, state, name);
}

void LoadTrackCommand(pc::Machine& pc, state::AppState& state) {
    state.StatusMessage.clear();
    const std::string name = ChooseFile(pc, state, "*.TRK");
    if (!name.empty()) files::LoadTrackFile(pc, state, name);
}

void SaveTrackCommand(pc::Machine& pc, state::AppState& state) {
    state.StatusMessage.clear();
    const std::string name = ChooseFile(pc, state, "*.TRK");
    if (!name.empty()) files::SaveTrackFile(pc, state, name);
}

void ImportModuleCommand(pc::Machine& pc, state::AppState& state) {
    state.StatusMessage.clear();
    const std::string name = ChooseFile(pc, state, "*.MOD");
    if (!name.empty()) {
        RememberSongName(state, name);
        const files::ModuleImport result = files::ImportModule(pc, state, name);
        if (result == files::ModuleImport::kNotAModule)
            MessageDialog(pc, state, files::kDialogTitle, files::kNotAModuleDialog);
        ShowLoadedSong(pc, state);
        // Only an import that worked opened a song, on AdLib; a failed one leaves none to mark.
        HighlightDevice(pc, state.OutputDevice);
    }
    screens::ShowStatusPanel(pc, state);
    state.TrackClipboard = 0;
}

}  // namespace voxar::shell
