// Yamaha YM3812 (OPL2) FM synthesizer with its YM3014 DAC, modelled slot cycle by slot cycle.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace voxar::chips {

namespace opl2 {
struct SteadyPlan;
}

// Everything the chip remembers, in one place so a snapshot is a plain copy and two chips compare
// with ==. Slot-indexed arrays follow the chip's own slot order (register offsets 00-05, 08-0D,
// 10-15), which is also the order in which the 18 slot cycles of one sample visit the operators.
struct Opl2State {
    static constexpr int kSlots = 18;
    static constexpr int kChannels = 9;

    // Register file. `*_live` is what the synthesis reads; a data write lands in `*_written` at
    // once and reaches `*_live` when the slot cycle that owns the register comes round, as on the
    // die.
    std::array<uint8_t, kSlots> reg20_live{}, reg40_live{}, reg60_live{}, reg80_live{},
        regE0_live{};
    std::array<uint8_t, kSlots> reg20_written{}, reg40_written{}, reg60_written{}, reg80_written{},
        regE0_written{};
    std::array<uint8_t, kChannels> regA0_live{}, regB0_live{}, regC0_live{};
    std::array<uint8_t, kChannels> regA0_written{}, regB0_written{}, regC0_written{};
    uint32_t slot_dirty = 0;     // bit per slot: written value not yet live
    uint16_t channel_dirty = 0;  // bit per channel
    uint8_t test = 0;            // 01h
    uint8_t timer1_preset = 0;   // 02h
    uint8_t timer2_preset = 0;   // 03h
    uint8_t timer_control = 0;   // 04h without bit 7 (masks 6..5, starts 1..0)
    uint8_t reg08 = 0;           // 08h: CSM 7, note select 6
    uint8_t regBD = 0;           // BDh

    // What the slot cycle needs from the live registers, worked out when they change (register
    // hand-over, 08h writes) rather than in every cycle. A pure function of the registers.
    struct SlotParams {
        std::array<uint8_t, 4>
            rate_key{};           // per envelope state: 4 x rate + KSR bits 1..0, 64 = none
        uint8_t sustain = 0;      // sustain level in units of 16 (15 means 31: never)
        bool attack_max = false;  // attack rate plus key scaling reaches 15
        uint16_t ksl_tl = 0;      // key-scale plus total level, 0.1875 dB units, 10 bits
        uint16_t am_mask = 0;     // 0xffff when the tremolo applies (20h bit 7)
        uint32_t increment = 0;   // phase step per sample without vibrato
        friend bool operator==(const SlotParams&, const SlotParams&) = default;
    };
    std::array<SlotParams, kSlots> params{};

    // Envelope generator, per slot: state (0 attack, 1 decay, 2 sustain, 3 release), 9-bit level.
    std::array<uint8_t, kSlots> eg_state{};
    std::array<uint16_t, kSlots> eg_level{};
    // Phase generator, per slot: 19-bit phase accumulator.
    std::array<uint32_t, kSlots> phase{};
    // Feedback history per channel: the modulator's last two 13-bit outputs.
    std::array<uint16_t, kChannels> fb_last{}, fb_prev{};

    // Pipeline latches between consecutive slot cycles.
    uint16_t eg_out = 0x1ff;   // attenuation of the previous slot (9 bits)
    uint8_t eg_mute_pipe = 0;  // bit k: slot k cycles ago was silent
    uint16_t op_logsin = 0;    // log-sine of the previous slot
    uint16_t op_exp = 0;       // exponent table output of the slot two cycles back
    uint8_t op_shift = 0;
    uint8_t op_mute_pipe = 0;          // waveform gate, 2-stage
    uint8_t op_sign_pipe = 0;          // waveform sign, 2-stage
    uint16_t op_mod = 0;               // phase modulation for the next slot (10 bits)
    uint8_t connect_pipe = 0;          // connection bit of the slot's channel, 2-stage
    std::array<uint8_t, 2> fb_pipe{};  // feedback level read two cycles ahead of its use

    // Global timing: the envelope clock, LFOs and noise.
    uint32_t eg_timer = 0;  // 18-bit envelope counter, advanced every second sample
    bool eg_timer_carry = false;
    bool eg_subcnt = false;    // toggles every sample
    uint8_t eg_shift = 0;      // 1 + index of the lowest set bit of the counter (0: none in 0..12)
    uint8_t eg_timer_low = 0;  // counter bits 1..0
    uint16_t lfo = 0;          // 10-bit sample counter that paces timers, tremolo and vibrato
    uint8_t vib_pos = 0;       // 3-bit vibrato position
    uint16_t trem_value = 0;   // 9-bit tremolo counter
    uint8_t trem_out = 0;      // its low 7 bits as latched for the current sample
    bool trem_down = false;
    bool trem_limit = true;  // the counter sits at its lower turning point after reset
    bool trem_step = false;
    uint32_t noise = 1;  // 23-bit noise LFSR, stepped every slot cycle

    // Rhythm: phase bits taken from the hi-hat (ch 7 modulator) and cymbal (ch 8 carrier) slots.
    uint8_t hh_bits = 0;  // bits 2, 3, 7, 8 of the hi-hat phase
    uint8_t tc_bits = 0;  // bits 3, 5 of the cymbal phase
    bool rhythm_latched = false;
    bool csm_keyon = false;

    // Timers: 8-bit up-counters with overflow flags and start history.
    uint8_t t1_count = 0, t2_count = 0;
    bool t1_overflow = false, t2_overflow = false;
    bool t1_start = false;  // timer 1 start bit as sampled once per sample
    uint8_t t1_start_hist = 0, t2_start_hist = 0;
    bool t1_load = false;
    bool t1_flag = false, t2_flag = false;

    // Output accumulator, 18 bits: the sum of the slot outputs of one sample.
    int32_t accumulator = 0;
    // The accumulator as latched for the DAC at the last slot cycle 17: the sample the chip
    // hands out next (the DAC word completes in the sample after the latch, as on the die).
    int32_t dac_latch = 0;

    // Slot 4 as its last cycle found it. BDh and 08h act from slot cycle 4, one cycle before
    // the point where the other writes land, so a write to them runs that cycle again: its
    // envelope before the step, and the registers it read if it handed new ones over.
    uint8_t slot4_eg_state = 3;
    uint16_t slot4_eg_level = 0x1ff;
    bool slot4_taken = false;                    // its registers changed at the end of the cycle
    std::array<uint8_t, 4> slot4_regs_before{};  // 20h, 40h, 60h, 80h it ran with

    friend bool operator==(const Opl2State&, const Opl2State&) = default;
};

// Register map (address written to 388h, data to 389h):
//   01h  bit 5 waveform-select enable (E0h-F5h writes ignored while clear), bits 7,3,2,1,0 test
//   02h  timer 1 preset (80 us steps)          03h  timer 2 preset (320 us steps)
//   04h  bit 7 reset flags, 6 mask T1, 5 mask T2, 1 start T2, 0 start T1
//   08h  bit 7 CSM, bit 6 note select (which F-number bit splits the octave for KSR)
//   20h+op  7 AM, 6 VIB, 5 EGT (sustain), 4 KSR, 3..0 MULT
//   40h+op  7..6 KSL, 5..0 total level (0.75 dB)
//   60h+op  7..4 attack rate, 3..0 decay rate
//   80h+op  7..4 sustain level, 3..0 release rate
//   A0h+ch  F-number bits 7..0     B0h+ch  5 key on, 4..2 block, 1..0 F-number bits 9..8
//   BDh  7 tremolo depth 4.8 dB, 6 vibrato depth 14 cents, 5 rhythm, 4 BD, 3 SD, 2 TOM, 1 TC, 0 HH
//   C0h+ch  3..1 feedback, 0 connection (1 = additive)
//   E0h+op  1..0 waveform
// Operator offsets op: 00-05, 08-0D, 10-15; channel ch: 0-8.
// Status (read 388h): 7 IRQ, 6 timer 1 overflow, 5 timer 2 overflow.
class Opl2 {
  public:
    static constexpr uint32_t kSampleRateHz = 49716;  // 3 579 545 Hz / 72

    Opl2();                                  // power-on reset, all registers 0
    void reset();                            // same as a fresh chip
    void write(uint8_t reg, uint8_t value);  // register write (the PC holds the address latch)
    uint8_t read_status() const;             // the 388h status byte
    // The next out.size() native samples. The emulated PC's common call, one sample from a
    // block run ahead, is handed out inline, with none of the rest's set-up.
    void generate(std::span<int16_t> out) {
        if (out.size() == 1 && ahead_.served < ahead_.length) [[likely]] {
            out[0] = ahead_.output[ahead_.served++];
            return;
        }
        generate_from_here(out);
    }
    // The next `samples` samples for the status byte alone: the sample counter and both timers
    // step exactly as generate steps them, the slots stand still and nothing is output. For a
    // chip whose sound nobody takes; generate must not follow on the same chip.
    void run_timers_only(uint64_t samples);

    // The chip as of the last generated sample boundary; equal states give equal samples.
    const Opl2State& state() const;

    // The most steady samples run at once (and ahead of short calls): longer than a player's
    // tick at 50 Hz (994 samples), so that a tick's samples between its bursts of writes run as
    // one block, and shorter than the vibrato's period (1024 samples), so that its position
    // steps at most once in a block.
    static constexpr size_t kLongestBlock = 1000;

  private:
    static int16_t dac_output(int32_t sum);
    void settle() const;
    void count_served() const {
        since_write_ += ahead_.served - ahead_.counted;
        ahead_.counted = ahead_.served;
    }
    [[gnu::noinline]] void generate_from_here(std::span<int16_t> out);

    // The chip at the point where the next host write lands (slot cycle 5). Each sample hands
    // out the sum latched in the sample before and runs on to the next write point: the die's
    // own latency, so what comes out depends only on the writes already made. While samples
    // run ahead (below) it is the chip where they began.
    mutable Opl2State state_;

    // Steady samples run ahead of short generate calls (the emulated PC renders up to every
    // port access), so that they run as a block: handed out one call after another until the
    // next write, which first brings the chip to the sample it was written before (settle).
    struct RunAhead {
        bool active = false;
        size_t length = 0, served = 0;  // both 0 while not active
        size_t counted = 0;             // the samples served that since_write_ holds
        Opl2State state;                // after `length` samples
        std::array<int32_t, kLongestBlock> latched{};
        std::array<int16_t, kLongestBlock> output{};  // the samples handed out, one a call
    };
    mutable RunAhead ahead_;
    // Samples since the last write, but for those served from the run ahead since it last
    // counted them (count_served): the inline call leaves them uncounted.
    mutable uint64_t since_write_ = 0;
    // Writes come in bursts, a player's tick apart: where the next burst is due, for the blocks
    // run ahead of short calls (opl2.cpp).
    struct BurstClock {
        uint64_t span = 0;  // from the first write of the last burst to its last write
        uint64_t tick = 0;  // from the first write of the burst before it to that of the last
        uint64_t tick_before = 0;            // the same a burst earlier
        uint64_t miss = 0, miss_before = 0;  // how far the last two bursts began from where due
        // The widest gap seen between two writes of a burst (1 at least; 0 before one is seen):
        // a burst is over once it has been quiet for that long.
        uint64_t widest_gap = 0;
        // The tick the next burst is due after: the one before the last (the same where the
        // ticks do not alternate), or the last while only one is known.
        uint64_t next_tick() const { return tick_before != 0 ? tick_before : tick; }
        void note_write(uint64_t since_last_write);
        uint64_t run_ahead_length(uint64_t since_last_write) const;
    };
    BurstClock bursts_;

    // What the steady samples read from the registers (opl2_steady.h): made at the first steady
    // sample after a write and kept until the next one. Being worked out from the registers, it
    // is not copied with the chip: a copy makes its own.
    class PlanCache {
      public:
        PlanCache();
        ~PlanCache();
        PlanCache(const PlanCache&);
        PlanCache& operator=(const PlanCache&);
        opl2::SteadyPlan& plan() { return *plan_; }
        bool valid = false;  // made for the live registers, and the chip is steady
        bool live = false;   // made for the live registers (written ones may be waiting)

      private:
        std::unique_ptr<opl2::SteadyPlan> plan_;
    };
    mutable PlanCache steady_plan_;
};

}  // namespace voxar::chips
