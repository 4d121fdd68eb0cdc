#pragma once
// The FILES BOX window through which every load and save gets its file name. It lists the
// subdirectories and the files that match a mask in the DOS current directory, lets the user
// change directory and drive, pick a file with two clicks or type a name, and gives back the
// name. The drive and directory it leaves current stay so: the name is a bare file name, valid
// there.
#include <string>

#include "pc/machine.h"
#include "state/app_state.h"

namespace voxar::ui {

// maskThenName carries the mask in (a DOS wildcard such as "*.VXR", whose last three characters
// are the extension given to typed and default names) and the chosen name out: the empty text
// when the user cancels. With SongFileBase set, its name with the extension is chosen from the
// start. The screen under the window is put back as it was.
void FileSelector(pc::Machine& pc, state::AppState& state, std::string& maskThenName);

}  // namespace voxar::ui
