#include "files/save_file.h"

#include "ui/dos_file.h"

namespace voxar::files {

bool SaveFile(pc::Machine& pc, state::AppState& state, std::string_view name,
              const SaveMessages& messages, const std::function<bool(uint16_t handle)>& write) {
    uint16_t handle = ui::kNoFileHandle;
    ui::FileCreate(pc, state, name, handle);
    if (handle == ui::kNoFileHandle) {
        // Our message replaces the error report's: it says the old file is still there.
        state.StatusMessage = messages.not_created;
        return false;
    }
    const bool complete = write(handle);
    // The close puts the new file in place, or (after a short write) throws it away.
    ui::FileClose(pc, state, handle);
    if (!complete) {
        state.StatusMessage = messages.disk_full;
        return false;
    }
    if (handle == ui::kNoFileHandle) {
        state.StatusMessage = messages.failed;
        return false;
    }
    return true;
}

}  // namespace voxar::files
