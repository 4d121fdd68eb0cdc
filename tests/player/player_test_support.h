#pragma once
// A real emulated PC with a song written straight into its extended memory, the engine over it,
// and recorders for what reaches the ports: every OPL2 register write with its tick (what
// --opl-log records) and every other port write.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "pc/pc.h"
#include "player/player.h"
#include "player/song_memory.h"

namespace voxar::player::testing {

// The song block at the start of extended memory: song area (16660 bytes), then patterns.
inline constexpr uint32_t kSongAddress = pc::Memory::kExtendedBase;
inline constexpr uint32_t kPatternArea = kSongAddress + 16660;
inline constexpr uint32_t kBlockBytes = 128 * 1024;
inline constexpr uint16_t kDivisor = 0x428F;  // 17039 PIT ticks, 70.0 Hz
inline constexpr uint16_t kNoWaits = 1;
inline constexpr uint16_t kWaits = 0;

// The song block as the engine sees it in `voxar`: bytes of the machine's memory, and nothing
// beyond the block.
class BlockSongMemory final : public SongMemory {
  public:
    BlockSongMemory(const pc::Memory& memory, uint32_t begin, uint32_t size)
        : memory_(memory), begin_(begin), size_(size) {}
    uint8_t read8(uint32_t address) const override {
        if (!holds(address, 1)) ++outside_reads_;
        return memory_.read8(address);
    }
    uint32_t read32(uint32_t address) const override {
        if (!holds(address, 4)) ++outside_reads_;
        return memory_.read32(address);
    }
    bool holds(uint32_t address, uint32_t count) const override {
        return address >= begin_ && address - begin_ <= size_ &&
               count <= size_ - (address - begin_);
    }
    // Reads of bytes beyond the block: the engine must make none.
    uint64_t outside_reads() const { return outside_reads_; }

  private:
    const pc::Memory& memory_;
    uint32_t begin_, size_;
    mutable uint64_t outside_reads_ = 0;
};

struct Cell {
    uint8_t note = 0, instrument = 0, command = 0, xy = 0;
};

struct OplWrite {
    pc::Tick tick;
    uint8_t reg, value;
    friend bool operator==(const OplWrite&, const OplWrite&) = default;
};
struct PortWrite {
    uint16_t port;
    pc::Tick tick;
    uint8_t value;
};
struct RegValue {
    uint8_t reg, value;
    friend bool operator==(const RegValue&, const RegValue&) = default;
};

inline pc::PcConfig SmallMachine() {
    pc::PcConfig config;
    config.xms_free_kb = 1024;
    return config;
}

// One machine, one song, one engine.
struct Bench {
    explicit Bench(uint8_t tracks = 4, PlayerOptions options = {})
        : machine(SmallMachine()),
          song(machine.memory(), kSongAddress, kBlockBytes),
          player(machine.cpu(), song, options),
          track_count(tracks) {
        machine.sound().set_opl_write_observer([this](pc::Tick tick, uint8_t reg, uint8_t value) {
            opl.push_back({tick, reg, value});
        });
        machine.ports().set_write_observer([this](uint16_t port, pc::Tick tick, uint8_t value) {
            if (port != 0x388 && port != 0x389) ports.push_back({port, tick, value});
        });
    }

    void SetCell(uint8_t pattern, uint8_t row, uint8_t track, Cell cell) {
        const uint32_t at =
            kPatternArea + pattern * track_count * 256u + row * track_count * 4u + track * 4u;
        machine.memory().write8(at, cell.note);
        machine.memory().write8(at + 1, cell.instrument);
        machine.memory().write8(at + 2, cell.command);
        machine.memory().write8(at + 3, cell.xy);
    }
    void SetOrder(uint8_t position, uint8_t pattern) {
        machine.memory().write8(kSongAddress + 20 + position, pattern);
    }
    // Sound parameters of instrument i (1..): kind, then bytes 1..12.
    void SetInstrument(uint8_t i, const std::array<uint8_t, 13>& parameters) {
        for (uint32_t b = 0; b < parameters.size(); ++b)
            machine.memory().write8(kSongAddress + 296 + 64u * (i - 1u) + b, parameters[b]);
    }

    void StartFm(uint16_t delay_mode = kNoWaits, uint8_t last = 0, uint8_t restart = 0,
                 uint8_t start = 0, uint16_t divisor = kDivisor) {
        player.StartFmPlayer(kPatternArea, kSongAddress, start, track_count, last, restart, divisor,
                             delay_mode);
    }
    void StartSpeaker(uint8_t last = 0, uint8_t restart = 0, uint16_t divisor = kDivisor) {
        player.StartSpeakerPlayer(kPatternArea, kSongAddress, 0, track_count, last, restart,
                                  divisor);
    }

    // The ticks at which each PlayerTick began, one per end of interrupt it sent (nothing else
    // writes port 20h while a player runs): the tick of its masking write (21h = FFh) before it.
    std::vector<pc::Tick> TickStarts() const {
        std::vector<pc::Tick> starts;
        pc::Tick masked = 0;
        for (const PortWrite& w : ports) {
            if (w.port == 0x21 && w.value == 0xFF) masked = w.tick;
            if (w.port == 0x20) starts.push_back(masked);
        }
        return starts;
    }
    size_t TicksHandled() const {
        return static_cast<size_t>(std::count_if(
            ports.begin(), ports.end(), [](const PortWrite& w) { return w.port == 0x20; }));
    }
    // Lets the machine run, event by event, until `count` more timer ticks have been handled.
    void RunTicks(size_t count) {
        const size_t target = TicksHandled() + count;
        while (TicksHandled() < target)
            machine.run_until(machine.next_event());
    }
    // The OPL writes from the index `from` on, without ticks.
    std::vector<RegValue> Writes(size_t from = 0) const {
        std::vector<RegValue> out;
        for (size_t i = from; i < opl.size(); ++i)
            out.push_back({opl[i].reg, opl[i].value});
        return out;
    }
    // The OPL writes of each handled tick, in order (writes before the first tick left out).
    std::vector<std::vector<RegValue>> WritesByTick() const {
        const std::vector<pc::Tick> starts = TickStarts();
        std::vector<std::vector<RegValue>> out(starts.size());
        for (const OplWrite& w : opl) {
            auto after = std::upper_bound(starts.begin(), starts.end(), w.tick);
            if (after == starts.begin()) continue;
            out[static_cast<size_t>(after - starts.begin()) - 1].push_back({w.reg, w.value});
        }
        return out;
    }
    std::vector<PortWrite> PortWrites(uint16_t port) const {
        std::vector<PortWrite> out;
        std::copy_if(ports.begin(), ports.end(), std::back_inserter(out),
                     [port](const PortWrite& w) { return w.port == port; });
        return out;
    }

    pc::Pc machine;
    BlockSongMemory song;
    Player player;
    uint8_t track_count;
    std::vector<OplWrite> opl;
    std::vector<PortWrite> ports;
};

}  // namespace voxar::player::testing
