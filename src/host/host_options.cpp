/*
 * Turns the command line into a HostOptions value, or into an exit status when there is nothing to
 * run. The parser handles types, ranges and simple pairings and writes straight into the options;
 * checks that need several values or the file system follow once it has finished, files first and
 * drives last. The first problem found is printed and ends the work. The request decides which
 * option groups exist, so the option pointers of an absent player group stay null.
 * ApplyMachineOptions copies the machine settings into a PC configuration.
 */
#include "host/host_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string_view>
#include <vector>

#include "hostfs/same_file.h"

namespace voxar::host {

namespace {

// "L=PATH": a drive letter other than C: (the host root) and the program's own drive, and an
// existing folder.
std::optional<std::string> AddDrive(const std::string& spec, char program_drive,
                                    std::map<char, std::string>& drives) {
    size_t equals = spec.find('=');
    // A missing '=' gives npos, which also fails the test for position 1, and that test comes
    // first, so spec[0] is not read from an empty text. "d=/games" passes as letter D and path
    // "/games"; "d=" is too short.
    if (equals != 1 || !std::isalpha(static_cast<unsigned char>(spec[0])) || spec.size() < 3)
        return "--drive takes L=PATH (a drive letter, '=', a host folder), not '" + spec + "'";
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(spec[0])));
    std::string path = spec.substr(2);
    if (letter == 'C') return std::string("--drive: C: is always the host's root folder");
    // The letter is upper case by now, so program_drive has to be upper case to match.
    if (letter == program_drive)
        return std::string("--drive: ") + letter + ": holds the program's own file";
    // Checked after the case change, so "d=a" and "D=b" clash.
    if (drives.count(letter) != 0) return std::string("--drive: ") + letter + ": is given twice";
    std::error_code error;
    // With an error code argument the test returns false instead of throwing, so a missing or
    // unreachable path gets the same message.
    if (!std::filesystem::is_directory(path, error))
        return "--drive " + std::string(1, letter) + ": '" + path + "' is not a folder";
    drives[letter] = path;
    return std::nullopt;
}

// The file options as given: the option (nothing where it is not offered) and its value.
struct FileOption {
    const char* name;
    const CLI::Option* option;
    // Points into the HostOptions being checked, which must outlive the list.
    const std::string* path;
};

// An option given with an empty value, or two files that are one: the message.
std::optional<std::string> CheckFiles(const HostOptions& options,
                                      const std::vector<FileOption>& files) {
    for (const FileOption& file : files) {
        // The count tells an option given as empty from one that was left out.
        if (file.option != nullptr && file.option->count() != 0 && file.path->empty())
            return std::string(file.name) + " needs a file name, not an empty one";
    }
    std::error_code error;
    if (!options.script_path.empty() && std::filesystem::is_directory(options.script_path, error))
        return "--script: '" + options.script_path + "' is a folder, not a script";
    // Two outputs into one file would mix; an output over the script or the song would replace
    // it.
    for (size_t i = 0; i < files.size(); ++i) {
        // Starting at i + 1 compares each pair once and no file with itself. Empty paths drop out
        // below, since they name no file.
        for (size_t j = i + 1; j < files.size(); ++j) {
            const std::string& a = *files[i].path;
            const std::string& b = *files[j].path;
            if (!a.empty() && !b.empty() && hostfs::ShareOneFile(a, b))
                return std::string(files[i].name) + " '" + a + "' and " + files[j].name + " '" + b +
                       "' are the same file";
        }
    }
    return std::nullopt;
}

bool EndsWith(const std::string& text, std::string_view end) {
    // Needed before std::equal, which reads as many characters of the text as the ending has.
    if (text.size() < end.size()) return false;
    // Walks both texts backwards and ignores case, so "SONG.WAV" matches ".wav".
    return std::equal(end.rbegin(), end.rend(), text.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

// The render options that need one another, and the render's file kinds: the message.
std::optional<std::string> CheckRender(const HostOptions& options, const CLI::Option& opl_log,
                                       const CLI::Option& seconds, const CLI::Option& loops,
                                       const CLI::Option& rate) {
    // Without a render, the render's own settings are refused. The log option is checked here
    // because the player's parser does not tie it to --headless.
    if (!options.renders()) {
        if (opl_log.count() != 0 && !options.headless)
            return std::string("--opl-log needs --headless, --render or --vgm");
        for (const CLI::Option* option : {&seconds, &loops, &rate})
            if (option->count() != 0) return option->get_name() + " needs --render or --vgm";
        return std::nullopt;
    }
    if (rate.count() != 0 && options.render_path.empty())
        return std::string("--rate needs --render (a VGM file has no sample rate)");
    // An empty render path has no ending to check, so a run that writes only a VGM file passes.
    if (!options.render_path.empty() && !EndsWith(options.render_path, ".wav") &&
        !EndsWith(options.render_path, ".flac"))
        return "--render: '" + options.render_path + "' must end in .wav or .flac";
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // too.
    if (options.seconds && !(*options.seconds > 0.0 && *options.seconds <= kLongestRenderSeconds))
        return std::string("--seconds takes a length above 0 and at most 86400 (a day)");
    if (options.seconds && EndsWith(options.render_path, ".wav")) {
        // A WAV file's sizes are 32-bit: 16-bit samples up to 4 GiB.
        const double samples = *options.seconds * options.rate_hz;
        // Two bytes a sample, kept 44 bytes under the 32-bit limit. At 48000 Hz, 44739 seconds
        // take 4,294,944,000 bytes and pass, while 44740 take 4,295,040,000 and do not; the
        // message gives the same 44739.
        if (samples * 2.0 > 4294967295.0 - 44.0)
            return "--seconds: a WAV file at " + std::to_string(options.rate_hz) +
                   " Hz holds at most " +
                   std::to_string(static_cast<long long>(4294967251.0 / 2.0 / options.rate_hz)) +
                   " seconds; a FLAC file holds more";
    }
    return std::nullopt;
}

}  // namespace

ParsedOptions ParseHostOptions(int argc, const char* const* argv, const OptionsRequest& request,
                               std::ostream& out, std::ostream& err) {
    HostOptions options;
    // Kept as raw text during the parse; AddDrive checks each one afterwards.
    std::vector<std::string> drive_specs;

    // The options below are bound to the fields of the HostOptions above by reference, so it has
    // to stay in place until the parse is over.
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
                               ->type_name("OUT.log");
    // The player's render writes the log too; its checks come after the parse.
    if (!request.player_options) opl_log->needs(headless);
    // Null unless the player options are offered. CheckFiles accepts a null option; CheckRender
    // takes references and must not be called then.
    CLI::Option* song = nullptr;
    CLI::Option* render = nullptr;
    CLI::Option* vgm = nullptr;
    CLI::Option* seconds = nullptr;
    CLI::Option* loops = nullptr;
    CLI::Option* rate = nullptr;
    if (request.player_options) {
        song = app.add_option("SONG", options.song_path,
                              "The song file to play (default: ZUZOVIZ.VXR in this folder)")
                   ->type_name("SONG.VXR");
        render = app.add_option("--render", options.render_path,
                                "Render the song headless, as fast as it goes, to a 16-bit WAV or "
                                "FLAC file (by the name's ending)")
                     ->type_name("OUT.wav|OUT.flac")
                     ->excludes(headless);
        vgm = app.add_option("--vgm", options.vgm_path,
                             "Write the song's OPL2 register writes as a VGM file (1.51, with a "
                             "loop point and a GD3 tag)")
                  ->type_name("OUT.vgm")
                  ->excludes(headless);
        seconds = app.add_option("--seconds", options.seconds,
                                 "Render this many seconds of virtual time (fractions allowed)")
                      ->type_name("S");
        // A render ends either by time or by loops, so the two options exclude each other.
        loops = app.add_option("--loops", options.loops,
                               "Render until the song has returned to its restart position N "
                               "times, plus 2 s for the release (default 1; at most 30 minutes)")
                    ->type_name("N")
                    ->check(CLI::Range(1, 1000))
                    ->excludes(seconds);
        rate = app.add_option("--rate", options.rate_hz,
                              "The rendered file's sample rate in Hz (default 48000)")
                   ->type_name("HZ")
                   ->check(CLI::Range(kLowestRenderRateHz, kHighestRenderRateHz));
    }
    app.add_option("--scale", options.scale,
                   "Window size as a whole multiple of the picture (default 3: 960 x 720)")
        ->type_name("N")
        ->check(CLI::Range(1, 16));
    app.add_flag("--fullscreen", options.fullscreen, "Start in fullscreen (Alt+Enter toggles it)");
    app.add_flag("--square-pixels", options.square_pixels,
                 "Show 320 x 200 with square pixels instead of a VGA monitor's 4:3");
    app.add_option(
           "--audio-latency", options.audio_latency_ms,
           "The time a key press takes to be heard, aimed at, in ms (default 30; more is safer)")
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
        // An option that fills a vector would otherwise swallow the plain arguments after it; this
        // way each --drive takes one value and is repeated for more.
        app.add_option("--drive", drive_specs, "Map DOS drive letter L to a host folder")
            ->type_name("L=PATH")
            ->allow_extra_args(false);
    }

    // Help and version requests derive from ParseError, so their handlers have to come before the
    // general one.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return {std::nullopt, app.exit(e, out, err)};
    } catch (const CLI::CallForVersion& e) {
        return {std::nullopt, app.exit(e, out, err)};
    } catch (const CLI::ParseError& e) {
        // Both streams are err, so usage errors stay off the normal output, and the parser's own
        // exit code gives way to the usage status.
        app.exit(e, err, err);
        return {std::nullopt, kUsageErrorStatus};
    }

    auto complain = [&](const std::string& message) {
        err << request.program_name << ": " << message << "\n";
        return ParsedOptions{std::nullopt, kUsageErrorStatus};
    };
    std::vector<FileOption> files = {{"--script", script, &options.script_path},
                                     {"--wav", wav, &options.wav_path},
                                     {"--opl-log", opl_log, &options.opl_log_path}};
    if (request.player_options) {
        files.push_back({"--render", render, &options.render_path});
        files.push_back({"--vgm", vgm, &options.vgm_path});
        files.push_back({"SONG", song, &options.song_path});
    }
    if (auto problem = CheckFiles(options, files)) return complain(*problem);
    if (request.player_options) {
        if (auto problem = CheckRender(options, *opl_log, *seconds, *loops, *rate))
            return complain(*problem);
    }
    // The parser makes --script need --headless; this is the other direction.
    if (options.headless && options.script_path.empty())
        return complain("--headless needs --script FILE");
    // Each accepted drive goes into options.drives at once, which is how a later repeat of its
    // letter is noticed.
    for (const std::string& spec : drive_specs) {
        if (auto problem = AddDrive(spec, request.program_drive, options.drives))
            return complain(*problem);
    }
    // Options present means go ahead; every other return leaves them empty and carries the status
    // to exit with.
    return {std::move(options), 0};
}

pc::PcConfig ApplyMachineOptions(const HostOptions& options, pc::PcConfig base) {
    base.xms_free_kb = options.xms_kb;
    base.mouse_driver = !options.no_mouse;
    // Replaces the base's folder for the same letter and leaves its other drives as they are.
    for (const auto& [letter, path] : options.drives)
        base.drives[letter] = path;
    return base;
}

}  // namespace voxar::host
