// The audio device through SDL's file driver (written to /dev/null), which takes buffers at the
// real rate: a device held over a stall is not an underrun, one left to run dry is. It runs on
// real time, so its margins are wide (a lead of up to 150 ms, a stall of a whole second) and
// ctest runs it alone: a loaded machine delays the pushes, never enough to break it.
#include "host/sdl/audio_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace voxar::host::sdl {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<AudioOutput> OpenFileDevice() {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    std::string error;
    std::unique_ptr<AudioOutput> audio = AudioOutput::Open(error);
    EXPECT_TRUE(audio) << error;
    return audio;
}

// Pushes 70 Hz frames of the chip's output while the device is less than kLead ahead, for
// `how_long` of wall time: the frontend's pacing, with room to spare on a busy machine.
constexpr auto kLead = 150ms;
void PlayFor(AudioOutput& audio, std::chrono::milliseconds how_long) {
    const std::vector<float> frame(710, 0.25f);
    const auto end = std::chrono::steady_clock::now() + how_long;
    while (std::chrono::steady_clock::now() < end) {
        if (!audio.playing() || audio.latency(std::chrono::steady_clock::now()) < kLead)
            audio.push(frame);
        else
            std::this_thread::sleep_for(1ms);
    }
}

TEST(AudioOutput, StartsOnceTheRingHoldsItsLevelAndAHeldStallIsNoUnderrun) {
    std::unique_ptr<AudioOutput> audio = OpenFileDevice();
    if (!audio) return;
    audio->set_resume_level(40ms);
    const std::vector<float> frame(710, 0.25f);  // 14.3 ms at 49716 Hz
    EXPECT_FALSE(audio->playing());              // held until there is sound to play
    audio->push(frame);
    audio->push(frame);
    EXPECT_FALSE(audio->playing());  // 28 ms in the ring: below the level
    audio->push(frame);
    audio->push(frame);
    EXPECT_TRUE(audio->playing());

    PlayFor(*audio, 300ms);
    audio->hold();  // as before a window opens: then the thread is away for a while
    EXPECT_FALSE(audio->playing());
    std::this_thread::sleep_for(250ms);
    PlayFor(*audio, 300ms);
    EXPECT_TRUE(audio->playing());
    EXPECT_EQ(audio->stats().underruns, 0u);
    EXPECT_GT(audio->stats().samples_played, 48000u * 2 / 10);  // it did play on both sides

    // A stall without the hold runs the device dry: what the ring holds lasts at most
    // kLead and a frame, far less than the stall.
    std::this_thread::sleep_for(1000ms);
    EXPECT_GT(audio->stats().underruns, 0u);
}

}  // namespace
}  // namespace voxar::host::sdl
