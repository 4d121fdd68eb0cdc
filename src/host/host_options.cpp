#include "host/host_options.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <vector>

namespace voxar::host {

namespace {

// "L=PATH": a drive letter other than C: (the host root) and an existing folder.
std::optional<std::string> AddDrive(const std::string& spec, std::map<char, std::string>& drives) {
    size_t equals = spec.find('=');
    if (equals != 1 || !std::isalpha(static_cast<unsigned char>(spec[0])) || spec.size() < 3)
        return "--drive takes L=PATH (a drive letter, '=', a host folder), not '" + spec + "'";
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(spec[0])));
    std::string path = spec.substr(2);
    if (letter == 'C') return std::string("--drive: C: is always the host's root folder");
    if (drives.count(letter) != 0) return std::string("--drive: ") + letter + ": is given twice";
    std::error_code error;
    if (!std::filesystem::is_directory(path, error))
        return "--drive " + std::string(1, letter) + ": '" + path + "' is not a folder";
    drives[letter] = path;
    return std::nullopt;
}

}  // namespace

ParsedOptions ParseHostOptions(int argc, const char* const* argv, const OptionsRequest& request,
                               std::ostream& out, std::ostream& err) {
    HostOptions options;
    std::vector<std::string> drive_specs;

    CLI::App app{request.program_name + " " + request.version, request.program_name};
    app.set_version_flag("--version", request.program_name + " " + request.version);
    CLI::Option* headless = app.add_flag(
        "--headless", options.headless,
        "Run without window or audio device, on a scripted, free-running virtual clock");
    app.add_option("--script", options.script_path, "Input script for the headless run")
        ->type_name("FILE")
        ->needs(headless);
    app.add_option("--wav", options.wav_path,
                   "Write everything the program sounds (48000 Hz, 16-bit mono WAV)")
        ->type_name("OUT.wav")
        ->needs(headless);
    app.add_option("--opl-log", options.opl_log_path,
                   "Write every OPL2 register write as '<tick> <reg> <val>'")
        ->type_name("OUT.log")
        ->needs(headless);
    app.add_option("--scale", options.scale,
                   "Window size as a whole multiple of the picture (default 3: 960 x 720)")
        ->type_name("N")
        ->check(CLI::Range(1, 16));
    app.add_flag("--fullscreen", options.fullscreen, "Start in fullscreen (Alt+Enter toggles it)");
    app.add_flag("--square-pixels", options.square_pixels,
                 "Show 320 x 200 with square pixels instead of a VGA monitor's 4:3");
    app.add_option("--audio-latency", options.audio_latency_ms,
                   "Key press to first sample at most, in ms (default 30; more is safer)")
        ->type_name("MS")
        ->check(CLI::Range(20, 500));
    app.add_option("--figures", options.figures_path,
                   "At the end of a windowed run, write its frames, presents and audio underruns")
        ->type_name("OUT.txt")
        ->excludes(headless);
    if (request.machine_options) {
        app.add_option("--xms-kb", options.xms_kb,
                       "Total free extended memory the XMS driver reports, in KB (default 16384)")
            ->type_name("N")
            ->check(CLI::Range(1, 65535));
        app.add_flag("--no-mouse", options.no_mouse, "Run with no mouse driver installed");
        app.add_option("--drive", drive_specs, "Map DOS drive letter L to a host folder")
            ->type_name("L=PATH")
            ->allow_extra_args(false);
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return {std::nullopt, app.exit(e, out, err)};
    } catch (const CLI::CallForVersion& e) {
        return {std::nullopt, app.exit(e, out, err)};
    } catch (const CLI::ParseError& e) {
        app.exit(e, err, err);
        return {std::nullopt, kUsageErrorStatus};
    }

    auto complain = [&](const std::string& message) {
        err << request.program_name << ": " << message << "\n";
        return ParsedOptions{std::nullopt, kUsageErrorStatus};
    };
    if (options.headless && options.script_path.empty())
        return complain("--headless needs --script FILE");
    for (const std::string& spec : drive_specs) {
        if (auto problem = AddDrive(spec, options.drives)) return complain(*problem);
    }
    return {std::move(options), 0};
}

pc::PcConfig ApplyMachineOptions(const HostOptions& options, pc::PcConfig base) {
    base.xms_free_kb = options.xms_kb;
    base.mouse_driver = !options.no_mouse;
    for (const auto& [letter, path] : options.drives)
        base.drives[letter] = path;
    return base;
}

}  // namespace voxar::host
