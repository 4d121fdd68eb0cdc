#pragma once
// The monkey's hands: one random event at a time for the screen that is up, written as lines of
// the headless script. Clicks go mostly to the screen's own buttons, keys to what the screen takes,
// and the longer it stays on one screen the likelier it takes the way out. Seeded: the same seed
// and the same screens give the same events.
#include <cstdint>
#include <random>
#include <string>

#include "monkey/screen_reader.h"
#include "state/app_state.h"

namespace voxar::monkey {

class EventSource {
  public:
    explicit EventSource(uint64_t seed) : random_(seed) {}

    // The script lines of the next event (each ends with '\n'); they always let time pass.
    std::string Next(const ScreenView& view, const state::AppState& state);

  private:
    uint64_t Below(uint64_t n) { return random_() % n; }
    bool Chance(int percent) { return Below(100) < static_cast<uint64_t>(percent); }
    // A point of the 320 x 200 screen, x drawn before y. Two draws never share one expression:
    // the order in which a call's arguments (or an operator's operands) are worked out is the
    // compiler's, and a seed must give the same events whichever compiler built the monkey.
    struct Point {
        int x, y;
    };
    Point AnyPoint() {
        const int x = static_cast<int>(Below(320));
        return {x, static_cast<int>(Below(200))};
    }

    std::string Pause();
    std::string Click(int x, int y);
    std::string ClickIn(int left, int top, int right, int bottom);
    std::string RightClick(int x, int y);
    std::string Hold(int left, int top, int right, int bottom);
    std::string Drag();
    std::string Key(const std::string& word);
    std::string AnyKey();
    std::string Printable();
    std::string TypeText(int longest);
    std::string Anything();

    std::string Main(const state::AppState& state);
    std::string NameEdit();
    std::string FileSelector();
    std::string FileName();
    std::string Dialog(Screen screen);
    std::string PatternEditor();
    std::string InstrumentEditor();
    std::string KeyboardTest();
    std::string Play();
    std::string Help();
    std::string Settings();
    // The event that closes the screen (Escape, CANCEL, EXIT, a right click).
    std::string WayOut(Screen screen);

    // Without a mouse driver the pointer moves by keys (arrows 1 pixel, 8 2 4 6 five) and Home
    // and End click: the keys that bring it from where it is to (x, y), then `click_key`.
    bool keyboard_pointer() const { return state_ != nullptr && state_->MousePresent == 0; }
    std::string PointerKeys(int x, int y, const char* click_key);

    std::mt19937_64 random_;
    const state::AppState* state_ = nullptr;  // the record of the event being made
    Screen last_ = Screen::kText;
    int dwell_ = 0;  // events sent in a row to the same screen
};

}  // namespace voxar::monkey
