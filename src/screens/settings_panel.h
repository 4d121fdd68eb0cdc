#pragma once
// The CONFIG panel: the Sound Blaster base port and the player's timer divisor (SPEED), each set
// with an up and a down arrow, laid over the menu until a right click or End.
#include <cstdint>

#include "pc/machine.h"
#include "state/app_state.h"

namespace voxar::screens {

// SoundBlasterPort moves by 20h within 220h..280h.
inline constexpr uint16_t kSoundBlasterPortStep = 0x20;
inline constexpr uint16_t kSoundBlasterPortLowest = 0x220;
inline constexpr uint16_t kSoundBlasterPortHighest = 0x280;
// TimerDivisor moves by 16 PIT input ticks, so its low four bits never change; a step is taken
// only while it keeps the divisor within 1000h..FFFFh.
inline constexpr uint16_t kTimerDivisorStep = 16;
inline constexpr uint16_t kTimerDivisorHighestBeforeUp = 0xFFEF;
inline constexpr uint16_t kTimerDivisorLowestBeforeDown = 0x1010;

// Shows the panel, steps the values while the user clicks their arrows (a held arrow repeats)
// and, at a right click or End, gives the menu area back from the main picture. The values stay
// as set; the caller restores the look of its CONFIG button.
void ShowSettingsPanel(pc::Machine& pc, state::AppState& state);

}  // namespace voxar::screens
