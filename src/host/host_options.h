#pragma once
// The host options of the programs (how to run them, never what they do): the headless frontend
// and its captures, the window, and the settings of the emulated PC. `voxar` takes all of them, the
// standalone player only the headless ones.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>

#include "pc/pc.h"

namespace voxar::host {

struct HostOptions {
    bool headless = false;
    std::string script_path;
    std::string wav_path;      // empty: no audio capture
    std::string opl_log_path;  // empty: no register log
    uint32_t xms_kb = 16384;   // total free extended memory the XMS driver reports
    bool no_mouse = false;
    std::map<char, std::string> drives;  // upper-case DOS drive letter -> host folder
    // The window of a run that is not headless.
    int scale = 3;  // window size as a whole multiple of the picture (960 x 720 at 4:3)
    bool fullscreen = false;
    bool square_pixels = false;  // 320 x 200 as square pixels instead of a VGA monitor's 4:3
    int audio_latency_ms = 30;   // key press to first sample, at most
    std::string figures_path;    // the desktop frontend's figures at the end of the run, if set
    // The standalone player's.
    std::string song_path;    // the host file it plays as its song; empty: its own in the folder
    std::string render_path;  // a WAV or FLAC file of the song, rendered headless
    std::string vgm_path;     // the song's register writes as a VGM file
    std::optional<double> seconds;  // the render's length; nothing: after `loops`
    int loops = 1;                  // returns to the restart position the render lasts
    int rate_hz = 48000;            // the rendered file's sample rate
    bool renders() const { return !render_path.empty() || !vgm_path.empty(); }
};

// The render's sample rates and the longest --seconds (a day).
inline constexpr int kLowestRenderRateHz = 8000;
inline constexpr int kHighestRenderRateHz = 192000;
inline constexpr double kLongestRenderSeconds = 86400.0;

struct OptionsRequest {
    std::string program_name;
    std::string version;
    bool machine_options = true;  // --xms-kb, --no-mouse, --drive
    // The drive the program's own file sits on: --drive may not take it (0: none).
    char program_drive = 0;
    // The standalone player's SONG argument and its render options.
    bool player_options = false;
};

// The exit status of a command line the program cannot run with.
inline constexpr int kUsageErrorStatus = 2;

struct ParsedOptions {
    std::optional<HostOptions> options;  // nothing: exit at once with exit_status
    int exit_status = 0;                 // 0 after --help or --version, 2 for a bad option
};

// Help and version text go to `out`, complaints to `err`.
ParsedOptions ParseHostOptions(int argc, const char* const* argv, const OptionsRequest& request,
                               std::ostream& out, std::ostream& err);

// The machine settings the options ask for, on top of `base`.
pc::PcConfig ApplyMachineOptions(const HostOptions& options, pc::PcConfig base = {});

}  // namespace voxar::host
