#include "host/host_options.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <vector>

#include "hostfs/same_file.h"

namespace voxar::host {

namespace {

// "L=PATH": a drive letter other than C: (the host root) and the program's own drive, and an
// existing folder.
std::optional<std::string> AddDrive(const std::string& spec, char program_drive,
                                    std::map<char, std::string>& drives) {
    size_t equals = spec.find('=');
    if (equals != 1 || !std::isalpha(static_cast<unsigned char>(spec[0])) || spec.size() < 3)
        return "--drive takes L=PATH (a drive letter, '=', a host folder), not '" + spec + "'";
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(spec[0])));
    std::string path = spec.substr(2);
    if (letter == 'C') return std::string("--drive: C: is always the host's root folder");
    if (letter == program_drive)
        return std::string("--drive: ") + letter + ": holds the program's own file";
    if (drives.count(letter) != 0) return std::string("--drive: ") + letter + ": is given twice";
    std::error_code error;
    if (!std::filesystem::is_directory(path, error))
        return "--drive " + std::string(1, letter) + ": '" + path + "' is not a folder";
    drives[letter] = path;
    return std::nullopt;
}

// An option given with an empty value, or two files that are one: the message.
std::optional<std::string> CheckFiles(const HostOptions& options, const CLI::Option& script,
                                      const CLI::Option& wav, const CLI::Option& opl_log) {
    for (const auto& [option, path] :
         {std::pair{&script, &options.script_path}, std::pair{&wav, &options.wav_path},
          std::pair{&opl_log, &options.opl_log_path}}) {
        if (option->count() != 0 && path->empty())
            return option->get_name() + " needs a file name, not an empty one";
    }
    std::error_code error;
    if (!options.script_path.empty() && std::filesystem::is_directory(options.script_path, error))
        return "--script: '" + options.script_path + "' is a folder, not a script";
    // Two outputs into one file would mix; an output over the script would replace it.
    const std::pair<const char*, const std::string*> files[] = {
        {"--script", &options.script_path},
        {"--wav", &options.wav_path},
        {"--opl-log", &options.opl_log_path}};
    for (size_t i = 0; i < std::size(files); ++i) {
        for (size_t j = i + 1; j < std::size(files); ++j) {
            const std::string& a = *files[i].second;
            const std::string& b = *files[j].second;
            if (!a.empty() && !b.empty() && hostfs::ShareOneFile(a, b))
                return std::string(files[i].first) + " '" + a + "' and " + files[j].first + " '" +
                       b + "' are the same file";
        }
    }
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
    CLI::Option* script =
        app.add_option("--script", options.script_path, "Input script for the headless run")
            ->type_name("FILE")
            ->needs(headless);
    CLI::Option* wav =
        app.add_option("--wav", options.wav_path,
                       "Write everything the program sounds (48000 Hz, 16-bit mono WAV)")
            ->type_name("OUT.wav")
            ->needs(headless);
    CLI::Option* opl_log = app.add_option("--opl-log", options.opl_log_path,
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
    if (auto problem = CheckFiles(options, *script, *wav, *opl_log)) return complain(*problem);
    if (options.headless && options.script_path.empty())
        return complain("--headless needs --script FILE");
    for (const std::string& spec : drive_specs) {
        if (auto problem = AddDrive(spec, request.program_drive, options.drives))
            return complain(*problem);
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
