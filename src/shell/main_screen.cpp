/*
 * Runs the main screen: waits for a key or a left click, finds the menu button, panel arrow,
 * device, icon or name it belongs to, and carries out the action. Actions change the state record
 * and then redraw the values that depend on it. OutputDevice doubles as the sign that a song
 * exists, and menu items and panel rows test it before they act. Highlights are drawn with XOR, so
 * switching one on and off takes a pair of calls.
 */
#include "shell/main_screen.h"

#include <algorithm>
#include <string>

#include "machine/flat_memory.h"
#include "machine/rectangles.h"
#include "machine/retrace.h"
#include "screens/play_screens.h"
#include "screens/settings_panel.h"
#include "screens/status_panel.h"
#include "shell/file_commands.h"
#include "shell/help_screen.h"
#include "shell/message_dialog.h"
#include "song/song_model.h"
#include "ui/auto_repeat.h"
#include "ui/events.h"
#include "ui/line_input.h"
#include "ui/screen_layout.h"
#include "ui/text.h"

namespace voxar::shell {

namespace layout = ui::layout;
using screens::ShowPanelValue;

namespace {

// An item's number is 5 * row + column of its button in the menu grid: 7 is row 1, column 2.
// Moving a button means changing its number here.
constexpr int kConfigItem = 2;
constexpr int kAboutItem = 3;
constexpr int kPlayItem = 0;
constexpr int kPatternItem = 1;
constexpr int kQuitItem = 4;
constexpr int kLoadSongItem = 7;
constexpr int kSaveSongItem = 8;
constexpr int kLoadTrackItem = 9;
constexpr int kSaveTrackItem = 10;
constexpr int kImportModuleItem = 11;
constexpr int kLoadSamplesItem = 12;
constexpr int kSaveSampleItem = 13;
constexpr int kOptimizeItem = 14;

uint16_t ScreenOffset(layout::Point p) {
    return static_cast<uint16_t>(p.y * 320 + p.x);
}

// Applying the same rectangle twice gives back the old pixels, so one call switches a highlight on
// and the next switches it off.
void XorRect(pc::Machine& pc, layout::Rect r) {
    machine::XorFillRect(pc, state::segments::kScreen, ScreenOffset(r.origin()),
                         static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height()), 320,
                         layout::colour::kHighlightXor);
}

}  // namespace

// Does nothing for 0, the value of OutputDevice without a song, so callers need not test for a
// device first.
void HighlightDevice(pc::Machine& pc, int device) {
    if (device >= 1 && device <= layout::kDeviceCount) XorRect(pc, layout::DeviceHighlight(device));
}

namespace {

void HighlightMenuItem(pc::Machine& pc, int item) {
    XorRect(pc, layout::MenuHighlight(item / 5, item % 5));
}

void ShowStatusLine(pc::Machine& pc, state::AppState& state) {
    const layout::Rect& r = layout::kStatusClear;
    machine::FillRect(pc, state::segments::kScreen, ScreenOffset(r.origin()),
                      static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height()), 320,
                      layout::colour::kBackground);
    ui::DrawText(pc, state.StatusMessage, static_cast<uint16_t>(layout::kStatusText.x),
                 static_cast<uint16_t>(layout::kStatusText.y), layout::colour::kText, 1,
                 state::segments::kScreen);
    // The message is dropped once drawn, so the next pass of the main loop blanks the line unless
    // an action has left a new one.
    state.StatusMessage.clear();
}

uint8_t OrderEntry(pc::Machine& pc, const state::AppState& state, int position) {
    return static_cast<uint8_t>(
        machine::FlatReadByte(pc, song::OrderEntryAddress(state, static_cast<uint16_t>(position))));
}

void SetOrderEntry(pc::Machine& pc, const state::AppState& state, int position, int pattern) {
    machine::FlatWriteByte(pc, song::OrderEntryAddress(state, static_cast<uint16_t>(position)),
                           static_cast<uint16_t>(pattern));
}

void FollowOrderList(pc::Machine& pc, state::AppState& state) {
    state.CurrentPattern = OrderEntry(pc, state, state.CurrentPosition);
    ShowPanelValue(pc, state, screens::kPatternRow);
}

void ShowSongFields(pc::Machine& pc, const state::AppState& state) {
    for (int row = screens::kPositionRow; row <= screens::kRestartRow; ++row)
        ShowPanelValue(pc, state, row);
}

// One step of a field inside [low, high]: up adds one, down takes one away.
void StepField(int16_t& field, bool up, int low, int high) {
    // The sum is made in int, so it cannot overflow before the limit is applied. With high 3, a
    // step up from 3 stays at 3.
    field = static_cast<int16_t>(up ? std::min(field + 1, high) : std::max(field - 1, low));
}

// Applies one step of the arrow's change and shows what it touched. False when the row does not
// act in the current state (and so does not repeat either).
bool ApplyFieldChange(pc::Machine& pc, state::AppState& state, int row, int arrow) {
    bool up = arrow == layout::kArrowUp;
    bool song = state.OutputDevice != 0;
    if (row <= screens::kInstrumentCountRow && !song) return false;
    // ChooseDevice copies the number of voices into TrackCount, so a step taken while a song
    // exists would make the two differ.
    if (row == screens::kVoicesRow && song) return false;
    switch (row) {
        case screens::kPositionRow:
            StepField(state.CurrentPosition, up, 0, std::min(255, state.SongLength - 1));
            ShowPanelValue(pc, state, screens::kPositionRow);
            FollowOrderList(pc, state);
            return true;
        case screens::kLengthRow:
            if (up) {
                if (state.SongLength < 256) {
                    ++state.SongLength;
                    // The entry may hold an old number from before the song was shortened, even
                    // that of a pattern since removed, as removal only corrects entries inside the
                    // song. Growing from 4 to 5 therefore sets entry 4 to pattern 0.
                    SetOrderEntry(pc, state, state.SongLength - 1, 0);
                }
                ShowPanelValue(pc, state, screens::kLengthRow);
            } else {
                // At least one position remains. Both positions are pulled in after the length:
                // with length 8 and position 7, a step down gives length 7 and position 6. Only
                // then may the order list be read for the new position.
                state.SongLength = static_cast<int16_t>(std::max(state.SongLength - 1, 1));
                ShowPanelValue(pc, state, screens::kLengthRow);
                state.CurrentPosition = static_cast<int16_t>(
                    std::min<int>(state.CurrentPosition, state.SongLength - 1));
                state.RestartPosition = static_cast<int16_t>(
                    std::min<int>(state.RestartPosition, state.SongLength - 1));
                ShowPanelValue(pc, state, screens::kPositionRow);
                ShowPanelValue(pc, state, screens::kRestartRow);
                FollowOrderList(pc, state);
            }
            return true;
        case screens::kPatternRow:
            // This row edits the song: the new number goes into the order list at the current
            // position, where FollowOrderList finds it on coming back.
            StepField(state.CurrentPattern, up, 0, state.PatternCount - 1);
            ShowPanelValue(pc, state, screens::kPatternRow);
            SetOrderEntry(pc, state, state.CurrentPosition, state.CurrentPattern);
            return true;
        case screens::kPatternCountRow:
            if (up) {
                // Nothing is cleared for the added pattern; this relies on unused patterns being
                // zero already. ChooseDevice works out MaxPatterns from the number of tracks.
                state.PatternCount =
                    static_cast<int16_t>(std::min<int>(state.PatternCount + 1, state.MaxPatterns));
                ShowPanelValue(pc, state, screens::kPatternCountRow);
                return true;
            }
            if (state.PatternCount > 1) {
                // Once lowered, the count is also the index of the removed pattern: from 5 to 4,
                // pattern 4 is cleared, so the decrement must come before the fill. The fill takes
                // 64 dwords per track, which for 9 tracks is 576 dwords or 2304 bytes.
                --state.PatternCount;
                // The pattern that dropped out is zeroed, so patterns from PatternCount up stay
                // empty; order entries that named it move down to the new last pattern.
                machine::FlatFillDwords(
                    pc, song::CellAddress(state, static_cast<uint16_t>(state.PatternCount), 0, 0),
                    0, static_cast<uint32_t>(static_cast<uint16_t>(state.TrackCount)) * 64);
                state.CurrentPattern = static_cast<int16_t>(
                    std::min<int>(state.CurrentPattern, state.PatternCount - 1));
                ShowPanelValue(pc, state, screens::kPatternRow);
                ShowPanelValue(pc, state, screens::kPatternCountRow);
                for (int p = 0; p < state.SongLength; ++p)
                    if (OrderEntry(pc, state, p) > state.PatternCount - 1)
                        SetOrderEntry(pc, state, p, state.PatternCount - 1);
            } else {
                ShowPanelValue(pc, state, screens::kPatternRow);
                ShowPanelValue(pc, state, screens::kPatternCountRow);
            }
            return true;
        case screens::kRestartRow:
            StepField(state.RestartPosition, up, 0, state.SongLength - 1);
            ShowPanelValue(pc, state, screens::kRestartRow);
            return true;
        case screens::kInstrumentRow:
            // Value 0 chooses no instrument; the instruments themselves count from 1 to
            // InstrumentCount. The name line depends on the choice, so it is redrawn as well.
            StepField(state.CurrentInstrument, up, 0, state.InstrumentCount);
            ShowPanelValue(pc, state, screens::kInstrumentRow);
            screens::ShowNameField(pc, state);
            return true;
        case screens::kInstrumentCountRow:
            StepField(state.InstrumentCount, up, 0, 256);
            if (up) {
                ShowPanelValue(pc, state, screens::kInstrumentCountRow);
            } else {
                // Lowering the count can remove the chosen instrument; the choice then falls to
                // the last one left, or to 0 and the song's name when none is left. Raising the
                // count cannot affect it, so that branch redraws only the count.
                state.CurrentInstrument = std::min(state.CurrentInstrument, state.InstrumentCount);
                ShowPanelValue(pc, state, screens::kInstrumentCountRow);
                ShowPanelValue(pc, state, screens::kInstrumentRow);
                screens::ShowNameField(pc, state);
            }
            return true;
        case screens::kVoicesRow:
            StepField(state.FmVoices, up, 1, 32);
            ShowPanelValue(pc, state, screens::kVoicesRow);
            return true;
        default:
            return false;  // DG VOICE and the row below the panel
    }
}

}  // namespace

// The first step is taken at once, and its result decides whether the arrow repeats at all. Later
// steps can ignore the result, since ApplyFieldChange keeps each field inside its limits.
void RunFieldAction(pc::Machine& pc, state::AppState& state, int row, int arrow) {
    if (!ApplyFieldChange(pc, state, row, arrow)) return;
    ui::RepeatWhileHeld(pc, state, [&] { ApplyFieldChange(pc, state, row, arrow); });
}

void ChooseDevice(pc::Machine& pc, state::AppState& state, int device) {
    if (device == state.OutputDevice) {
        // Choosing the active device again discards the song at once, without a question.
        XorRect(pc, layout::DeviceHighlight(device));
        state.OutputDevice = 0;
        song::ClearSong(pc, state);
    } else {
        // The old highlight has to go before OutputDevice is overwritten, while its number is
        // still known.
        HighlightDevice(pc, state.OutputDevice);
        state.OutputDevice = static_cast<int16_t>(device);
        HighlightDevice(pc, device);
        // The track count must be set first, because the number of patterns that fit is worked out
        // from it.
        state.TrackCount = state.FmVoices;
        state.MaxPatterns = song::PatternsThatFit(state, static_cast<uint16_t>(state.TrackCount));
    }
    ShowSongFields(pc, state);
}

void EditName(pc::Machine& pc, state::AppState& state) {
    const machine::FlatAddress name = screens::NameFieldAddress(state);
    std::string text = screens::ReadNameField(pc, state);
    const layout::Rect& r = layout::kNameClear;
    machine::FillRect(pc, state::segments::kScreen, ScreenOffset(r.origin()),
                      static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height()), 320,
                      layout::colour::kBackground);
    uint16_t x = static_cast<uint16_t>(layout::kNameText.x);
    uint16_t length = song::kSongNameLength;
    // The text is edited in place, and the loop below then writes the whole field: "ABC" over a
    // longer name gives three characters and 17 zero bytes, so nothing of the old name is left
    // behind.
    ui::LineInput(pc, "", text, x, static_cast<uint16_t>(layout::kNameText.y),
                  layout::colour::kText, layout::colour::kBackground, layout::kNameScale, length);
    // Escape gives the empty text: the name is erased.
    for (uint32_t k = 0; k < song::kSongNameLength; ++k)
        machine::FlatWriteByte(pc, name + k, k < text.size() ? static_cast<uint8_t>(text[k]) : 0);
}

// Flag and picture change together and so stay in step; icon 2 owns the bit of value 4. HelpScreen
// relights the icons from these flags.
void FlipToggleIcon(pc::Machine& pc, state::AppState& state, int icon) {
    state.DisplayFlags ^= static_cast<uint16_t>(1u << icon);
    XorRect(pc, layout::ToggleIcon(icon));
}

void DispatchMenuItem(pc::Machine& pc, state::AppState& state, player::Player& engine, int item) {
    // Switches the highlight on, and the call after the switch takes it off again. A case must
    // therefore leave by break; a return would keep the button lit.
    HighlightMenuItem(pc, item);
    bool song = state.OutputDevice != 0;
    // The other items open screens and files that this program does not have yet; they keep
    // their conditions and highlights and do nothing meanwhile.
    switch (item) {
        case kConfigItem:
            screens::ShowSettingsPanel(pc, state);
            // The panel's restore of the menu took the highlight away; the XOR below must find
            // it on to leave the button as it was.
            HighlightMenuItem(pc, item);
            break;
        case kAboutItem:
            HelpScreen(pc, state);
            break;
        case kPlayItem:
            if (!song) break;
            screens::PlaySong(pc, state, engine);
            // Playing can leave CurrentPosition elsewhere, and CurrentPattern must match the entry
            // there before the panel is drawn.
            state.CurrentPattern = OrderEntry(pc, state, state.CurrentPosition);
            screens::ShowStatusPanel(pc, state);
            break;
        case kPatternItem:
            if (song) screens::PlayPattern(pc, state, engine);
            break;
        case kLoadSongItem:
            // Loading a song or importing a module needs an empty state, so neither can replace a
            // song in memory; the other file items need a song.
            if (!song) LoadSongCommand(pc, state);
            break;
        case kSaveSongItem:
            if (song) SaveSongCommand(pc, state);
            break;
        case kLoadTrackItem:
            if (song) LoadTrackCommand(pc, state);
            break;
        case kSaveTrackItem:
            if (song) SaveTrackCommand(pc, state);
            break;
        case kImportModuleItem:
            if (!song) ImportModuleCommand(pc, state);
            break;
        case kLoadSamplesItem:
            if (song) LoadSamplesCommand(pc, state);
            break;
        case kSaveSampleItem:
            if (song) SaveSampleCommand(pc, state);
            break;
        case kOptimizeItem:
            if (song) song::OptimizeInstruments(pc, state);
            break;
        case kQuitItem:
            ConfirmQuit(pc, state);  // returns only when the user cancels
            break;
        default:
            break;
    }
    HighlightMenuItem(pc, item);
}

void MainLoop(pc::Machine& pc, state::AppState& state, player::Player& engine) {
    for (;;) {
        ShowStatusLine(pc, state);
        uint16_t event = 0;
        std::string key;
        for (;;) {
            ui::PollEvent(pc, state, event, key);
            if (key == "P" || key == "Q" || key == "E" || key == "L" || key == "S") break;
            if (event == ui::kEventLeftClick) break;
        }
        if (!key.empty()) {
            static constexpr std::string_view kShortcuts = "P...QEL.S";
            DispatchMenuItem(pc, state, engine, static_cast<int>(kShortcuts.find(key[0])));
            continue;
        }
        // Copied because an action may poll events and so move the mouse position in the state;
        // the tests below must all see the place of the click.
        int x = state.MouseX, y = state.MouseY;
        if (state.OutputDevice != 0 && layout::kNameField.contains(x, y)) EditName(pc, state);
        // The lambda turns return into a way out of both loops, so one click runs at most one menu
        // item.
        [&] {
            for (int i = 0; i < layout::kMenuRows; ++i)
                for (int j = 0; j < layout::kMenuColumns; ++j)
                    if (layout::MenuButton(i, j).contains(x, y))
                        return DispatchMenuItem(pc, state, engine, 5 * i + j);
        }();
        [&] {
            for (int row = 0; row < layout::kPanelArrowRows; ++row)
                for (int arrow : {layout::kArrowUp, layout::kArrowDown})
                    if (layout::PanelArrow(row, arrow).contains(x, y))
                        return RunFieldAction(pc, state, row, arrow);
        }();
        // A hit in an earlier test does not end the pass, so the click areas must not overlap, or
        // one click would act twice.
        for (int d = 1; d <= layout::kDeviceCount; ++d) {
            if (layout::DeviceButton(d).contains(x, y)) {
                ChooseDevice(pc, state, d);
                break;
            }
        }
        for (int icon = 0; icon < layout::kToggleIcons; ++icon)
            if (layout::ToggleIcon(icon).contains(x, y)) FlipToggleIcon(pc, state, icon);
    }
}

}  // namespace voxar::shell
