#include "fmplay/fmplay_program.h"

#include <array>
#include <optional>
#include <string>

#include "fmplay/buffer_song_memory.h"
#include "fmplay/dos_calls.h"
#include "fmplay/layout.h"
#include "fmplay/play_position_hook.h"
#include "fmplay/song_header.h"
#include "player/player.h"

namespace voxar::fmplay {

namespace {

constexpr uint8_t kBiosKeyboardInterrupt = 0x16;
constexpr uint16_t kWaitForKey = 0x0000;  // AH = 00h
// The song area starts the buffer; the engine finds the order list at its offset 20.
constexpr uint32_t kSongAddress = 0;

[[noreturn]] void Refuse(pc::Machine& machine, const std::string& message) {
    DosWriteError(machine, "FMPLAY: " + message);
    DosTerminate(machine, 1);
}

void ZeroBuffer(pc::Machine& machine, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        machine.memory().write8(kBufferBase + i, 0);
}

// Reads the header and the data block into the buffer; the header's values.
SongHeader LoadSong(pc::Machine& machine) {
    const std::string name = kSongFileName;
    std::optional<uint16_t> handle = DosOpenForReading(machine, name);
    if (!handle) Refuse(machine, "CANNOT OPEN " + name);

    // Nothing of earlier memory may show through where the file ends early.
    ZeroBuffer(machine, kBufferBytes);
    std::optional<uint32_t> got = DosReadTo(machine, *handle, kBufferBase, kHeaderBytes);
    if (!got || *got < kHeaderBytes) {
        DosClose(machine, *handle);
        Refuse(machine, got ? name + " IS SHORTER THAN ITS HEADER" : "CANNOT READ " + name);
    }
    std::array<uint8_t, kHeaderBytes> bytes{};
    for (uint32_t i = 0; i < kHeaderBytes; ++i)
        bytes[i] = machine.memory().read8(kBufferBase + i);
    SongHeader header = ParseSongHeader(bytes);

    if (header.TrackCount > kMostTracks) {
        DosClose(machine, *handle);
        Refuse(machine, name + " HAS MORE THAN 32 TRACKS");
    }
    // The whole length value counts: a block above 64 KB plays from the larger buffer.
    if (header.DataBytes() > kBufferBytes) {
        DosClose(machine, *handle);
        Refuse(machine, name + " IS TOO LARGE TO PLAY");
    }
    // The data goes over the header: what a short file leaves unread must be zero too.
    ZeroBuffer(machine, kHeaderBytes);
    got = DosReadTo(machine, *handle, kBufferBase, header.DataBytes());
    DosClose(machine, *handle);
    if (!got) Refuse(machine, "CANNOT READ " + name);
    return header;
}

}  // namespace

void RunFmplay(pc::Machine& machine) {
    const SongHeader header = LoadSong(machine);

    // Positions are 8-bit in the engine. A restart behind the last position would repeat one
    // stray order entry for ever: the song starts again from its beginning instead.
    const auto last = static_cast<uint8_t>(header.LastPosition);
    auto restart = static_cast<uint8_t>(header.RestartPosition);
    if (restart > last) restart = 0;

    BufferSongMemory song(machine.memory(), kBufferBase, kBufferBytes);
    {
        player::Player engine(machine.cpu(), song,
                              {.TicksPerRowAtStart = 4, .ReprogramTimerEveryTick = true});
        // The song area starts the buffer, and its name the song area.
        const InstalledPlayPositionHook hook(machine, engine, {kBufferSegment, 0});
        constexpr uint16_t kDelayModeWaits = 0;
        engine.StartFmPlayer(header.PatternArea(), kSongAddress, 0,
                             static_cast<uint16_t>(header.TrackCount), last, restart,
                             header.TimerDivisor, kDelayModeWaits);
        pc::Registers key;
        key.ax = kWaitForKey;
        machine.cpu().interrupt(kBiosKeyboardInterrupt, key);  // the key itself is not used
        engine.StopFmPlayer();
    }
    DosTerminate(machine, 0);
}

}  // namespace voxar::fmplay
