/*
 * Wires the devices to their ports, puts native routines behind the interrupt vectors and moves
 * the virtual clock from event to event. run_until stops at each channel 0 rising edge and retrace
 * start; an edge travels through on_pit_output into a PIC request, which deliver_interrupts turns
 * into a call through the vector table. Handlers pass time themselves, so run_until and
 * deliver_interrupts can be entered again from inside a handler. Construction creates the services
 * first, because install_vectors calls into them.
 */
#include "pc/pc.h"

#include <algorithm>

#include "pc/bios_data_area.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/dos.h"
#include "pc/mouse_driver.h"
#include "pc/xms_driver.h"

namespace voxar::pc {

namespace {
// Native routines sit at F000:0100 + 4i; each slot holds an IRET opcode for whoever looks.
constexpr uint16_t kRoutineBase = 0x0100;
constexpr uint8_t kIretOpcode = 0xCF;
}  // namespace

// Machine is built before cpu_ and memory_, so its constructor may bind these references but not
// use the objects. The other initialisers read config_, not the moved-from parameter, which relies
// on config_ being declared ahead of them.
Pc::Pc(PcConfig config)
    : Machine(cpu_, memory_),
      config_(std::move(config)),
      memory_(config_.xms_driver ? config_.xms_free_kb : 0, faults_),
      keyboard_controller_(config_.keyboard_acknowledges),
      sound_([this](Tick now) { pit_.advance_to(now); }) {
    pit_.set_output_listener(
        [this](int channel, Tick tick, bool high) { on_pit_output(channel, tick, high); });

    memory_.write16(bda::kSegment, bda::kCrtControllerPort, 0x03D4);
    memory_.write8(bda::kSegment, bda::kVideoMode, 0x03);
    memory_.write16(bda::kSegment, bda::kScreenColumns, 80);
    memory_.write8(bda::kSegment, bda::kScreenRowsMinusOne, 24);
    memory_.write8(bda::kSegment, bda::kShiftFlags, 0x20);  // Num Lock on

    // The BIOS leaves PIT channel 0 in mode 3 with the full count (18.2 Hz).
    pit_.write_control(0, 0x36);
    // Control value 36h selects low byte then high byte, so counting starts only with the second
    // write; a count of 0 is loaded as 65536.
    pit_.write_counter(0, 0, 0x00);
    pit_.write_counter(0, 0, 0x00);

    keyboard_ = std::make_unique<BiosKeyboard>(*this);
    video_ = std::make_unique<BiosVideo>(*this);
    dos_ = std::make_unique<Dos>(*this);
    // Created even when the configuration turns the driver off, so mouse() always has an object to
    // return; only its vector is then left out. The same holds for xms_.
    mouse_ = std::make_unique<MouseDriver>(*this);
    xms_ = std::make_unique<XmsDriver>(*this);
    install_ports();
    install_vectors();
}

// Defined here because the unique_ptr members need the complete service types, which the header
// only forward-declares.
Pc::~Pc() = default;

void Pc::install_ports() {
    // A request the PIC can now pass on is taken after the OUT (see Cpu::out).
    ports_.on_write(0x20, [this](Tick, uint8_t v) { pic_.write_command(v); });
    ports_.on_read(0x20, [this](Tick) { return pic_.read_command(); });
    ports_.on_write(0x21, [this](Tick, uint8_t v) { pic_.write_mask(v); });
    ports_.on_read(0x21, [this](Tick) { return pic_.mask(); });

    for (int channel = 0; channel < 3; ++channel) {
        uint16_t port = static_cast<uint16_t>(0x40 + channel);
        ports_.on_write(
            port, [this, channel](Tick now, uint8_t v) { pit_.write_counter(now, channel, v); });
        ports_.on_read(port, [this, channel](Tick now) { return pit_.read_counter(now, channel); });
    }
    ports_.on_write(0x43, [this](Tick now, uint8_t v) { pit_.write_control(now, v); });

    // Port 61h: bit 0 gates PIT channel 2, bit 1 lets its output reach the speaker; bit 4 toggles
    // with the memory refresh (every 15 us, 18 ticks), bit 5 reads OUT2.
    ports_.on_write(0x61, [this](Tick now, uint8_t v) {
        port61_ = v & 0x0F;
        pit_.set_gate(now, 2, (v & 1) != 0);
        // Bit 1 can change without moving OUT2, and then no PIT callback arrives, so the level is
        // worked out again here.
        update_speaker(now);
    });
    ports_.on_read(0x61, [this](Tick now) {
        uint8_t value = port61_;
        // Tick 20 gives 20 / 18 = 1, bit set; tick 40 gives 2, bit clear.
        if ((now / 18) & 1) value |= 0x10;
        // Brings OUT2 up to this tick before it is sampled.
        pit_.advance_to(now);
        if (pit_.output(2)) value |= 0x20;
        return value;
    });

    ports_.on_write(0x60, [this](Tick, uint8_t v) { keyboard_controller_.write_data(v); });
    ports_.on_read(0x60, [this](Tick) { return keyboard_controller_.read_data(); });
    ports_.on_write(0x64, [this](Tick, uint8_t v) { keyboard_controller_.write_command(v); });
    ports_.on_read(0x64, [this](Tick) { return keyboard_controller_.read_status(); });

    ports_.on_write(0x70, [this](Tick, uint8_t v) { cmos_.write_index(v); });
    ports_.on_read(0x70, [this](Tick) { return cmos_.read_index(); });
    ports_.on_write(0x71, [this](Tick, uint8_t v) { cmos_.write_data(v); });
    ports_.on_read(0x71, [this](Tick) { return cmos_.read_data(); });

    ports_.on_write(0x3C8, [this](Tick, uint8_t v) { vga_.write_dac_write_index(v); });
    ports_.on_read(0x3C8, [this](Tick) { return vga_.dac_write_index(); });
    ports_.on_write(0x3C7, [this](Tick, uint8_t v) { vga_.write_dac_read_index(v); });
    ports_.on_write(0x3C9, [this](Tick, uint8_t v) { vga_.write_dac_data(v); });
    ports_.on_read(0x3C9, [this](Tick) { return vga_.read_dac_data(); });
    ports_.on_read(0x3DA, [](Tick now) { return Vga::read_input_status(now); });

    ports_.on_write(0x388, [this](Tick, uint8_t v) { sound_.write_opl_address(v); });
    ports_.on_write(0x389, [this](Tick now, uint8_t v) { sound_.write_opl_data(now, v); });
    ports_.on_read(0x388, [this](Tick now) { return sound_.read_opl_status(now); });

    // steady_read and count_run offer their shortcuts only for ports that carry this mark.
    for (uint16_t port : {0x40, 0x41, 0x42, 0x388})
        ports_.mark_modelled_read(port);
}

std::optional<uint8_t> Pc::steady_read(uint16_t port) {
    if (port == 0x388 && ports_.modelled_read(port) && sound_.opl_status_steady())
        return sound_.opl_status();
    return std::nullopt;
}

std::optional<Pit::CountRun> Pc::count_run(uint16_t port) {
    // The range check also keeps port - 40h a valid channel index, 0 to 2.
    if (port < 0x40 || port > 0x42 || !ports_.modelled_read(port)) return std::nullopt;
    return pit_.count_run(port - 0x40, now_);
}

void Pc::install_vectors() {
    Routine iret = [](Registers&) {};
    FarPointer nothing = install_routine(iret);
    // Every vector gets the do-nothing routine first, so an unclaimed interrupt returns with its
    // registers unchanged. This must precede the install calls below, which replace single
    // entries. n is an int because a uint8_t would never reach 256.
    for (int n = 0; n < 256; ++n)
        cpu_.set_vector(static_cast<uint8_t>(n), nothing);

    // The BIOS timer tick: count, call the user hook 1Ch, acknowledge the PIC.
    cpu_.set_vector(0x08, install_routine([this](Registers&) {
                        uint32_t ticks = memory_.read32(bda::kSegment, bda::kTimerTicks) + 1;
                        // The tick that would reach a full day is stored as 0, with the midnight
                        // flag set.
                        if (ticks >= bda::kTicksPerDay) {
                            ticks = 0;
                            memory_.write8(bda::kSegment, bda::kTimerMidnight, 1);
                        }
                        memory_.write32(bda::kSegment, bda::kTimerTicks, ticks);
                        Registers hook;
                        cpu_.interrupt(0x1C, hook);
                        // Until this EOI, IRQ0 stays in service and Pic::ready returns nothing, so
                        // no further timer interrupt would be delivered.
                        cpu_.out(0x20, 0x20);
                    }));
    keyboard_->install();
    video_->install();
    dos_->install();
    if (config_.mouse_driver) mouse_->install();
    if (config_.xms_driver) xms_->install();
}

FarPointer Pc::install_routine(Routine routine) {
    auto index = static_cast<uint16_t>(routines_.size());
    // The routine with index 3 gets F000:010C; call_routine reverses this, (010Ch - 0100h) / 4 =
    // 3.
    FarPointer where{kRoutineSegment, static_cast<uint16_t>(kRoutineBase + 4 * index)};
    routines_.push_back(std::move(routine));
    memory_.write8(where.linear(), kIretOpcode);
    return where;
}

void Pc::call_routine(FarPointer target, Registers& regs) {
    // An offset below the base, between slots or past the last installed routine ends in the
    // kNoRoutine fault.
    if (target.segment == kRoutineSegment && target.offset >= kRoutineBase &&
        (target.offset - kRoutineBase) % 4 == 0) {
        size_t index = (target.offset - kRoutineBase) / 4u;
        if (index < routines_.size()) {
            routines_[index](regs);
            return;
        }
    }
    faults_.report(MachineError::kNoRoutine);
}

void Pc::on_pit_output(int channel, Tick tick, bool high) {
    // Only the rising edge asks for IRQ0; the falling one is ignored.
    if (channel == 0 && high) pic_.request(0);
    if (channel == 2) update_speaker(tick);
}

void Pc::update_speaker(Tick tick) {
    bool level = pit_.output(2) && (port61_ & 2) != 0;
    // Sound hears of changes only, so repeated calls with the same level cost nothing.
    if (level == speaker_level_) return;
    speaker_level_ = level;
    sound_.set_speaker_input(tick, level);
}

Tick Pc::next_event() const {
    return std::min(pit_.next_rising_edge(0), next_retrace_);
}

void Pc::run_until(Tick target) {
    for (;;) {
        // Read afresh on each pass, since a handler may have reprogrammed the PIT.
        Tick edge = pit_.next_rising_edge(0);
        Tick next = std::min(edge, next_retrace_);
        if (next > target) break;
        now_ = std::max(now_, next);
        // When both fall on the same tick the PIT edge goes first, and the retrace follows once
        // its interrupt has been handled or while the handler passes time.
        if (edge == next) {
            pit_.advance_to(edge);
            deliver_interrupts();
        } else {
            retraces_ += 1;
            // Scheduled before the frontend is called, so next_event() already names the following
            // retrace and time passed in the callback cannot process this one twice.
            next_retrace_ = retrace_start(retraces_ + 1);
            if (frontend_) frontend_->on_retrace(retraces_);
            deliver_interrupts();  // a frontend call may have left a request behind
        }
    }
    // A handler may have carried the clock beyond the target: with target 1000 and an edge at 995,
    // the 12 ticks of entry and IRET alone give 1007, which must stand.
    now_ = std::max(now_, target);
}

void Pc::deliver_interrupts() {
    while (interrupt_flag_) {
        auto line = pic_.ready();
        if (!line) return;
        // Clears the request before the handler runs, so a new edge during it is latched again and
        // not lost.
        pic_.acknowledge(*line);
        // The handler runs at this tick with interrupts disabled; entry and IRET cost 12 ticks,
        // counted when it returns. IRET restores the interrupt flag.
        interrupt_flag_ = false;
        Registers regs;
        // The vector is looked up at delivery, so a handler the program has hooked in is the one
        // called; IRQ0 uses vector 08h.
        call_routine(cpu_.vector(static_cast<uint8_t>(0x08 + *line)), regs);
        // Charged while the flag is still off: an edge within these ticks only leaves a request,
        // which the loop takes next instead of nesting.
        advance(kHardwareInterruptTicks);
        interrupt_flag_ = true;
    }
}

}  // namespace voxar::pc
