/*
 * Turns the script text into a flat list of commands, or the first error with its line.
 * ParseScript cuts the text into lines and gives each to a LineParser, which picks a parse
 * function by the first word and appends to the shared command list. The parse functions return an
 * empty optional for success and a message for failure. All text is handled as views into the
 * caller's script until a command or message needs its own copy.
 */
#include "host/script.h"

#include <charconv>

#include "host/key_codes.h"
#include "host/shown_text.h"

namespace voxar::host {

namespace {

// A newline is not in the set: ParseScript has already split the text at those.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view Trim(std::string_view s) {
    s = TrimLeft(s);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Splits off the first word; `rest` keeps everything after the single blank that ends it.
std::string_view NextWord(std::string_view& rest) {
    // For "  wait 5" the word is "wait" and `rest` becomes " 5", with the blank still in front. An
    // empty word means nothing but blanks was left.
    rest = TrimLeft(rest);
    size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end]))
        ++end;
    std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

std::vector<std::string_view> Words(std::string_view rest) {
    std::vector<std::string_view> words;
    for (std::string_view w = NextWord(rest); !w.empty(); w = NextWord(rest))
        words.push_back(w);
    return words;
}

// The whole word must be the number: "12x" is refused, as is a value out of the type's range, such
// as 4294967296 for uint32_t. from_chars takes no leading plus sign, and a minus only for signed
// types.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view word) {
    Number value{};
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || word.empty())
        return std::nullopt;
    return value;
}

std::optional<pc::MouseButton> ParseButton(std::string_view word) {
    if (word == "left") return pc::MouseButton::kLeft;
    if (word == "right") return pc::MouseButton::kRight;
    return std::nullopt;
}

// Made anew for each line; it holds a reference to the command list, which must outlive it.
class LineParser {
  public:
    LineParser(int line, std::vector<Command>& out) : line_(line), out_(out) {}

    // Adds the line's commands; the error message when the line is wrong.
    std::optional<std::string> parse(std::string_view text) {
        std::string_view rest = text;
        std::string_view name = NextWord(rest);
        // `type` and `shot` get the raw rest of the line, since splitting it into words would lose
        // the blanks inside a text or a file name.
        if (name == "type") return parse_type(rest);
        if (name == "shot") return parse_shot(rest);
        std::vector<std::string_view> args = Words(rest);
        if (name == "wait") return parse_wait(args);
        if (name == "move") return parse_move(args, "move");
        if (name == "click") return parse_click(args);
        if (name == "down" || name == "up") return parse_button(args, name == "down");
        if (name == "key") return parse_key(args);
        if (name == "quit") return args.empty() ? add(Quit{}) : "quit takes nothing after it";
        return "unknown command '" + ShownText(name) + "'";
    }

  private:
    // Returns "no error", so that a parse function can end with `return add(...)`.
    std::optional<std::string> add(Action action) {
        out_.push_back({line_, std::move(action)});
        return std::nullopt;
    }

    std::optional<std::string> parse_wait(const std::vector<std::string_view>& args) {
        if (args.size() != 1) return "wait takes one argument: a frame count or 'idle'";
        if (args[0] == "idle") return add(WaitIdle{});
        auto frames = ParseNumber<uint32_t>(args[0]);
        if (!frames) return "bad frame count '" + ShownText(args[0]) + "'";
        return add(WaitFrames{*frames});
    }

    // `command` is the name used in the message, as `click` checks its arguments here too.
    std::optional<std::string> parse_move(const std::vector<std::string_view>& args,
                                          std::string_view command) {
        if (args.size() != 2) return std::string(command) + " takes two arguments: X Y";
        auto x = ParseNumber<int>(args[0]);
        auto y = ParseNumber<int>(args[1]);
        if (!x || !y)
            return "bad coordinates '" +
                   ShownText(std::string(args[0]) + " " + std::string(args[1])) + "'";
        // Signed parsing lets "-1" get this far and be reported as off the screen. 319 199 is the
        // last pixel accepted.
        if (*x < 0 || *x >= kScreenWidth || *y < 0 || *y >= kScreenHeight)
            return "(" + std::to_string(*x) + ", " + std::to_string(*y) +
                   ") is off the 320 x 200 screen";
        return add(MovePointer{*x, *y});
    }

    // click X Y = move X Y, down left, wait 2, up left, wait 2
    std::optional<std::string> parse_click(const std::vector<std::string_view>& args) {
        // On an error nothing has been added, so no press is left without its move.
        if (auto error = parse_move(args, "click")) return error;
        add(SetButton{pc::MouseButton::kLeft, true});
        add(WaitFrames{2});
        add(SetButton{pc::MouseButton::kLeft, false});
        return add(WaitFrames{2});
    }

    std::optional<std::string> parse_button(const std::vector<std::string_view>& args, bool down) {
        // A wrong number of arguments and an unknown button both end up empty here and share one
        // message.
        auto button = args.size() == 1 ? ParseButton(args[0]) : std::nullopt;
        if (!button) return std::string(down ? "down" : "up") + " takes 'left' or 'right'";
        return add(SetButton{*button, down});
    }

    std::optional<std::string> parse_key(const std::vector<std::string_view>& args) {
        if (args.size() != 1) return "key takes one key (a character or a name such as esc)";
        auto key = KeyForScriptWord(args[0]);
        if (!key) return "unknown key '" + ShownText(args[0]) + "'";
        return add(PressKey{*key});
    }

    // Everything after the blank that ends the word `type`, spaces included.
    std::optional<std::string> parse_type(std::string_view rest) {
        // `rest` still starts with the blank that ended the word. "type  a", with two blanks,
        // therefore presses space and then a; blanks at the line's end are typed too.
        if (!rest.empty()) rest.remove_prefix(1);
        if (rest.empty()) return "type needs text after it";
        // Presses added before a bad character stay in the list, which is why the commands count
        // as incomplete once there is an error.
        for (char c : rest) {
            auto key = KeyForTypedCharacter(c);
            if (!key)
                return "no key types the character code " +
                       std::to_string(static_cast<unsigned char>(c));
            add(PressKey{*key});
        }
        return std::nullopt;
    }

    std::optional<std::string> parse_shot(std::string_view rest) {
        // Only the blanks around the name go; "shot my file.png" keeps the one inside.
        std::string_view path = Trim(rest);
        if (path.empty()) return "shot needs a file name";
        // The host's file names end at a NUL: the rest would be dropped without a word.
        if (path.find('\0') != std::string_view::npos) return "a file name cannot hold a NUL byte";
        return add(TakeShot{std::string(path)});
    }

    int line_;
    std::vector<Command>& out_;
};

}  // namespace

// Stops at the first wrong line. An empty script gives no commands and no error.
ParsedScript ParseScript(std::string_view text) {
    ParsedScript parsed;
    int line_number = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its newline: `end` is then npos, the line is all that is left,
        // and `text` becomes empty, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++line_number;
        // Left in place, the CR would reach `type` as one more character to press.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // CR LF files
        std::string_view content = TrimLeft(line);
        // Blank lines and comments are skipped only after being counted, so the numbers match the
        // file.
        if (content.empty() || content.front() == '#') continue;
        if (auto message = LineParser(line_number, parsed.commands).parse(content)) {
            parsed.error = ScriptError{line_number, *message};
            return parsed;
        }
    }
    return parsed;
}

}  // namespace voxar::host
