#pragma once
// The emulated PC: memory, the port bus and its devices, the interrupt vector table with native
// BIOS, DOS and driver code behind it, the CPU record, and the one virtual clock that orders
// everything. A program runs on the host thread and touches the machine only through cpu() and
// memory(); time passes only when it does so, at the fixed costs of timing.h.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/cmos.h"
#include "pc/cpu.h"
#include "pc/dos_files.h"
#include "pc/faults.h"
#include "pc/frontend.h"
#include "pc/keyboard_controller.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/port_bus.h"
#include "pc/sound.h"
#include "pc/timing.h"
#include "pc/vga.h"

namespace voxar::pc {

class BiosKeyboard;
class BiosVideo;
class Dos;
class MouseDriver;
class XmsDriver;

// Machine settings: the PC a program finds itself on.
struct PcConfig {
    uint32_t xms_free_kb = 16384;  // what the XMS driver reports as total free (1..65535)
    bool xms_driver = true;
    bool mouse_driver = true;
    bool cpu_already_protected = false;  // an expanded-memory manager put it in virtual-86 mode
    bool keyboard_acknowledges = true;   // a keyboard that never answers F3h when false
    std::string program_path = "C:\\PROGRAM.EXE";  // after the strings of the environment block
    std::vector<std::string> environment = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\"};
    // DOS drive letter -> host folder. C: is the host root unless it is given here (a tool's
    // sandbox; the command line refuses it), and then host_current_directory lies inside it.
    std::map<char, std::string> drives;
    std::string host_current_directory;  // C:'s current directory at start ("" = its root)
    // A host file the program finds under a DOS name in C:'s current directory at start,
    // read-only (a write, create, rename or delete of that name is refused).
    ServedFile served_file;
    // The program's own executable, presented read-only as <drive>:\<name>.
    std::vector<uint8_t> program_image;
    std::string program_image_name = "PROGRAM.EXE";
    char program_image_drive = 'Z';
    // Faults injected into the DOS file functions (tests only; none by default).
    DosFileFaults file_faults;
};

// The whole machine, as the host and the machine's own services see it. A program is handed only
// its Machine side.
class Pc : public Machine {
  public:
    explicit Pc(PcConfig config = {});
    ~Pc();
    Pc(const Pc&) = delete;
    Pc& operator=(const Pc&) = delete;

    const PcConfig& config() const { return config_; }
    // The same objects as Machine's, reached without the handle's indirection.
    Cpu& cpu() { return cpu_; }
    Memory& memory() { return memory_; }
    const Memory& memory() const { return memory_; }
    Faults& faults() { return faults_; }
    Vga& vga() { return vga_; }
    const Vga& vga() const { return vga_; }
    Pit& pit() { return pit_; }
    Pic& pic() { return pic_; }
    Sound& sound() { return sound_; }
    KeyboardController& keyboard_controller() { return keyboard_controller_; }
    Cmos& cmos() { return cmos_; }
    PortBus& ports() { return ports_; }
    BiosKeyboard& keyboard() { return *keyboard_; }
    MouseDriver& mouse() { return *mouse_; }
    Dos& dos() { return *dos_; }
    XmsDriver& xms() { return *xms_; }

    void set_frontend(Frontend* frontend) { frontend_ = frontend; }
    Frontend* frontend() const { return frontend_; }
    void set_error_sink(ErrorSink sink) { faults_.set_sink(std::move(sink)); }

    // --- the clock ---
    Tick now() const { return now_; }
    uint64_t retraces() const { return retraces_; }
    // The tick of the next scheduled event (a PIT channel 0 edge or a retrace start).
    Tick next_event() const;
    // Lets time pass up to tick t, processing every event on the way in tick order (IRQ0 handlers
    // run at the tick of their edge while interrupts are enabled and the line unmasked).
    void run_until(Tick t);
    // Every port access and service call passes time: inline while no event falls due.
    void advance(Tick ticks) {
        Tick target = now_ + ticks;
        if (target < next_retrace_ && target < pit_.next_rising_edge(0)) {
            now_ = target;
            return;
        }
        run_until(target);
    }

    // --- what the CPU does (see Cpu) ---
    bool interrupt_flag() const { return interrupt_flag_; }
    void set_interrupt_flag(bool enabled) {
        interrupt_flag_ = enabled;
        if (enabled && pic_.unmasked_request()) deliver_interrupts();
    }
    bool flat_segment_limits() const { return flat_limits_; }
    void set_flat_segment_limits() { flat_limits_ = true; }
    // Takes every interrupt that is due now (IF set, line unmasked, nothing in service).
    void deliver_interrupts();
    // Runs the native routine behind a far pointer (a fault when there is none).
    void call_routine(FarPointer target, Registers& regs);
    FarPointer install_routine(Routine routine);

    static constexpr uint16_t kRoutineSegment = 0xF000;

    // --- what a polling loop may skip (see Cpu::in_repeated and Cpu::poll_count) ---
    // The value every read of `port` gives from now until the next event, when the device
    // behind it stays as it is and a read changes nothing.
    std::optional<uint8_t> steady_read(uint16_t port);
    // The count a PIT channel's port gives read after read from now on (Pit::count_run).
    std::optional<Pit::CountRun> count_run(uint16_t port);

  private:
    friend class Cpu;
    void on_pit_output(int channel, Tick tick, bool high);
    void update_speaker(Tick tick);
    void install_ports();
    void install_vectors();

    PcConfig config_;
    Faults faults_;
    Memory memory_;
    Cpu cpu_{*this};
    PortBus ports_;
    Pit pit_;
    Pic pic_;
    Vga vga_;
    KeyboardController keyboard_controller_;
    Cmos cmos_;
    Sound sound_;
    std::unique_ptr<BiosKeyboard> keyboard_;
    std::unique_ptr<BiosVideo> video_;
    std::unique_ptr<Dos> dos_;
    std::unique_ptr<MouseDriver> mouse_;
    std::unique_ptr<XmsDriver> xms_;
    std::deque<Routine> routines_;  // stable: a routine may install others while it runs
    Frontend* frontend_ = nullptr;

    Tick now_ = 0;
    uint64_t retraces_ = 0;
    Tick next_retrace_ = retrace_start(1);
    bool interrupt_flag_ = true;
    bool flat_limits_ = false;
    uint8_t port61_ = 0;  // bits 0-3 as last written
    bool speaker_level_ = false;
};

}  // namespace voxar::pc
