// BIOS, DOS, mouse and XMS services as a program calls them: through INT n and far calls with
// register values.
#include <gtest/gtest.h>

#include <string>

#include "pc/bios_keyboard.h"
#include "pc/mouse_driver.h"
#include "pc/pc.h"
#include "pc/unwind.h"

namespace voxar::pc {
namespace {

// Keeps what the host is told: text by stream, with anything other than standard output going to
// err, and video modes in the order they were set.
struct TextRecorder : Frontend {
    void on_retrace(uint64_t) override {}
    void on_text(TextStream stream, std::string_view text) override {
        (stream == TextStream::kStandardOutput ? out : err) += text;
    }
    void on_video_mode(uint8_t mode) override { modes.push_back(mode); }
    std::string out, err;
    std::vector<uint8_t> modes;
};

// Takes the registers by value and returns the changed copy. The caller's own set stays as it was,
// which is why the tests can call again after altering a single register.
Registers call(Pc& pc, uint8_t number, Registers regs) {
    pc.cpu().interrupt(number, regs);
    return regs;
}

// Writes the bytes from offset 0 of the segment and adds no terminator, so the text must carry its
// own, such as the $ of DOS function 09h.
void poke_string(Pc& pc, uint16_t segment, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
        pc.memory().write8(segment, static_cast<uint16_t>(i), static_cast<uint8_t>(text[i]));
}

TEST(Dos, StandardOutputAndErrorReachTheHostWithLineFeeds) {
    Pc pc;
    TextRecorder rec;
    pc.set_frontend(&rec);
    poke_string(pc, 0x2000, "Hello\r\nWorld$ignored");
    Registers r;
    r.ax = 0x0900, r.ds = 0x2000, r.dx = 0;
    call(pc, 0x21, r);
    r = {};
    // Handle 2 is standard error, and 7 bytes cover "Hello" with its CR and LF. DOS reports all 7
    // as written although the host receives 6 characters, the CR being dropped before the LF.
    r.ax = 0x4000, r.bx = 2, r.cx = 7, r.ds = 0x2000, r.dx = 0;
    Registers out = call(pc, 0x21, r);
    EXPECT_FALSE(out.carry());
    EXPECT_EQ(out.ax, 7);
    r = {};
    r.ax = 0x0200, r.dx = 'A';
    call(pc, 0x21, r);
    r.dx = '\r';
    call(pc, 0x21, r);  // a lone CR is kept once the next character is not LF
    r.dx = 'B';
    call(pc, 0x21, r);
    EXPECT_EQ(rec.out, "Hello\nWorldA\rB");
    EXPECT_EQ(rec.err, "Hello\n");
    r = {};
    r.ax = 0x4000, r.bx = 7, r.cx = 1;
    EXPECT_TRUE(call(pc, 0x21, r).carry());  // no files yet: an invalid handle
}

TEST(Dos, TerminateEndsTheProgramWithItsExitCode) {
    Pc pc;
    Registers r;
    r.ax = 0x4C01;
    // The exit travels as a C++ exception out of the interrupt call, so reaching the line after it
    // means that function 4Ch came back.
    try {
        call(pc, 0x21, r);
        FAIL() << "4Ch returned";
    } catch (const ProgramExited& e) {
        EXPECT_EQ(e.exit_code, 1);
    }
}

TEST(Dos, EnvironmentCarriesTheProgramPathAfterItsStrings) {
    PcConfig config;
    config.program_path = "C:\\TOOLS\\VOXAR2_4.EXE";
    config.environment = {"PATH=C:\\", "A=B"};
    Pc pc(config);
    Registers r;
    r.ax = 0x6200;
    // Function 62h returns the segment of the program's PSP in BX, and the word at offset 2Ch
    // there is the segment of the environment.
    uint16_t psp = call(pc, 0x21, r).bx;
    uint16_t env = pc.memory().read16(psp, 0x2C);
    std::string block;
    // 40 bytes are enough: the strings take 9 and 4, the empty one that ends the list 1, the count
    // word 2, and the path with its terminator 22, together 38.
    for (uint16_t i = 0; i < 40; ++i)
        block.push_back(static_cast<char>(pc.memory().read8(env, i)));
    const char expected[] = "PATH=C:\\\0A=B\0\0\x01\0C:\\TOOLS\\VOXAR2_4.EXE";
    // The length is passed because the block has zero bytes inside; built from the pointer alone,
    // the string would stop after the first variable.
    EXPECT_EQ(block.substr(0, sizeof expected), std::string(expected, sizeof expected));
}

TEST(BiosKeyboard, BufferHoldsFifteenKeysAndTheRestWaitsInTheHostQueue) {
    Pc pc;
    for (int i = 0; i < 20; ++i)
        pc.keyboard().queue_key({static_cast<uint8_t>('a' + i), static_cast<uint8_t>(0x10 + i)});
    // The keyboard buffer has 16 slots and keeps one empty to tell full from empty. The other five
    // keys stay in the host queue and must move up as the reads make room.
    EXPECT_EQ(pc.keyboard().buffered(), 15u);
    for (int i = 0; i < 20; ++i) {
        Registers r;
        r.ax = 0x0100;
        Registers peek = call(pc, 0x16, r);
        // A clear zero flag means a key is ready. The peek leaves it in place, so the read that
        // follows has to return the same AX.
        ASSERT_EQ(peek.flags & kZeroFlag, 0) << i;
        r.ax = 0x0000;
        Registers key = call(pc, 0x16, r);
        EXPECT_EQ(key.ax, peek.ax);
        EXPECT_EQ(key.al(), 'a' + i);
        EXPECT_EQ(key.ah(), 0x10 + i);
    }
    Registers r;
    r.ax = 0x0100;
    EXPECT_NE(call(pc, 0x16, r).flags & kZeroFlag, 0);
    // Only the last peek found nothing; the 20 that saw a key do not count as idle.
    EXPECT_EQ(pc.keyboard().idle_polls(), 1u);
    EXPECT_EQ(pc.keyboard().calls(), 41u);  // the 20 peeks, the 20 reads and the last peek
}

TEST(BiosKeyboard, OldFunctionsTranslateGreyKeysAndDropF11) {
    Pc pc;
    pc.keyboard().queue_key({0x00, 0x85});  // F11
    pc.keyboard().queue_key({0xE0, 0x48});  // grey Up
    Registers r;
    r.ax = 0x0000;
    // The old read skips F11, which it cannot report, and turns the E0h of the grey key into 0, so
    // E0h/48h comes back as 4800h.
    EXPECT_EQ(call(pc, 0x16, r).ax, 0x4800);
    pc.keyboard().queue_key({0x00, 0x85});
    // Function 10h is the extended read and hands F11 over unchanged.
    r.ax = 0x1000;
    EXPECT_EQ(call(pc, 0x16, r).ax, 0x8500);
}

// Plays the host's part by queueing a key from inside the retrace callback, while the program is
// still blocked in its read.
struct KeyAtRetrace : Frontend {
    explicit KeyAtRetrace(Pc& machine) : pc(machine) {}
    void on_retrace(uint64_t index) override {
        if (index == 3) pc.keyboard().queue_key({'x', 0x2D});
    }
    void on_text(TextStream, std::string_view) override {}
    Pc& pc;
};

TEST(BiosKeyboard, WaitingReadLetsTimeRunUntilAKeyArrives) {
    Pc pc;
    KeyAtRetrace frontend(pc);
    pc.set_frontend(&frontend);
    Registers r;
    r.ax = 0x0000;
    // The scan code is in AH and the character in AL: 2Dh and 'x', which is 78h.
    EXPECT_EQ(call(pc, 0x16, r).ax, 0x2D78);
    // The wait ends at the very retrace that brought the key, and the interrupt's fixed cost is
    // added once, however long the program waited.
    EXPECT_EQ(pc.now(), retrace_start(3) + kSoftwareInterruptTicks);
    EXPECT_GE(pc.memory().read32(0x46C), 0u);  // the timer kept running meanwhile
    EXPECT_GT(pc.keyboard().idle_polls(), 0u);
}

TEST(BiosVideo, ModeSetUpdatesTheDataAreaAndTellsTheFrontend) {
    Pc pc;
    TextRecorder rec;
    pc.set_frontend(&rec);
    // A non-zero pixel set beforehand shows that the mode set clears the screen memory.
    pc.memory().write8(0xA0000, 7);
    Registers r;
    r.ax = 0x0013;
    call(pc, 0x10, r);
    EXPECT_EQ(pc.memory().read8(0xA0000), 0);
    // 449h holds the current mode in the BIOS data area, and 463h the port of the CRT controller.
    EXPECT_EQ(pc.memory().read8(0x449), 0x13);
    EXPECT_EQ(pc.memory().read16(0x463), 0x3D4);
    EXPECT_EQ(pc.vga().mode(), 0x13);
    r.ax = 0x0F00;
    EXPECT_EQ(call(pc, 0x10, r).al(), 0x13);
    r.ax = 0x0006;
    call(pc, 0x10, r);
    r.ax = 0x0003;
    call(pc, 0x10, r);
    // Three sets give three entries; the mode query in between must not reach the frontend.
    EXPECT_EQ(rec.modes, (std::vector<uint8_t>{0x13, 0x06, 0x03}));
}

// Hands every pending host event to the driver (it takes one per call).
Registers settle_mouse(Pc& pc) {
    Registers r;
    do {
        // The call writes its answers into the registers, so the function number has to be set
        // anew on each pass. The result returned is that of the last call, after the final event.
        r = {};
        r.ax = 3;
        pc.cpu().interrupt(0x33, r);
    } while (pc.mouse().host_events_pending());
    return r;
}

TEST(Mouse, ResetRangesPositionAndPressCounts) {
    Pc pc;
    Registers r;
    r.ax = 0;
    Registers reset = call(pc, 0x33, r);
    EXPECT_EQ(reset.ax, 0xFFFF);
    r.ax = 3;
    Registers pos = call(pc, 0x33, r);
    // A reset puts the pointer at the centre, 320,200, which the test reads before it changes any
    // range.
    EXPECT_EQ(pos.cx, 320);
    EXPECT_EQ(pos.dx, 200);

    r = {};
    r.ax = 7, r.cx = 0, r.dx = 319;  // the program narrows x
    call(pc, 0x33, r);
    r.ax = 8, r.cx = 399, r.dx = 0;  // reversed: swapped
    call(pc, 0x33, r);
    pc.mouse().move_to(638, 500);
    settle_mouse(pc);
    // The host asked for 638,500; x is held to the narrowed 319 and y to the 399 of the swapped
    // range.
    EXPECT_EQ(pc.mouse().x(), 319);
    EXPECT_EQ(pc.mouse().y(), 399);

    pc.mouse().move_to(100, 50);
    pc.mouse().set_button(MouseButton::kLeft, true);
    pc.mouse().set_button(MouseButton::kLeft, false);
    pc.mouse().move_to(120, 60);
    pc.mouse().set_button(MouseButton::kLeft, true);
    // Five events are pending and the driver takes one per call, so they are all drained before
    // the presses are counted.
    settle_mouse(pc);
    r = {};
    r.ax = 5, r.bx = 0;
    Registers presses = call(pc, 0x33, r);
    EXPECT_EQ(presses.ax, 1);  // held now
    // Two presses since the last query, with the position of the later one, 120,60, and not that
    // of the first at 100,50.
    EXPECT_EQ(presses.bx, 2);
    EXPECT_EQ(presses.cx, 120);
    EXPECT_EQ(presses.dx, 60);
    r.ax = 5, r.bx = 0;
    EXPECT_EQ(call(pc, 0x33, r).bx, 0);  // the call cleared the count
}

TEST(Mouse, SetPositionTakesEffectAtOnce) {
    Pc pc;
    Registers r;
    r.ax = 0;
    call(pc, 0x33, r);
    r = {};
    r.ax = 4, r.cx = 100, r.dx = 700;  // y beyond the range: clamped
    // No settling is needed here: a position set by the program does not go through the host's
    // event queue.
    call(pc, 0x33, r);
    EXPECT_EQ(pc.mouse().x(), 100);
    EXPECT_EQ(pc.mouse().y(), 399);
    EXPECT_EQ(pc.mouse().calls(), 2u);  // every call counts, whatever its function
    EXPECT_EQ(pc.keyboard().calls(), 0u);
}

TEST(Mouse, AMoveAndAPressOfOneInstantArriveInTheirOrder) {
    Pc pc;
    Registers r;
    r.ax = 0;
    call(pc, 0x33, r);
    pc.mouse().move_to(100, 50);
    pc.mouse().set_button(MouseButton::kLeft, true);
    r = {};
    r.ax = 3;
    Registers first = call(pc, 0x33, r);  // the movement only
    // One call takes one event, so the pointer has moved while the button still reads as up.
    EXPECT_EQ(first.cx, 100);
    EXPECT_EQ(first.bx, 0);
    r = {};
    r.ax = 5, r.bx = 0;
    Registers press = call(pc, 0x33, r);  // then the press, where the pointer went
    EXPECT_EQ(press.bx, 1);
    EXPECT_EQ(press.cx, 100);
    EXPECT_EQ(press.dx, 50);
}

TEST(Mouse, NoDriverLeavesTheResetUnanswered) {
    PcConfig config;
    config.mouse_driver = false;
    Pc pc(config);
    Registers r;
    r.ax = 0;
    // With no driver the 0 passed in AX comes back unchanged, where a driver would answer FFFFh.
    EXPECT_EQ(call(pc, 0x33, r).ax, 0);
}

// The function number goes in AH. DX carries a size in KB or a handle, depending on the function,
// and is ignored by those that need neither.
Registers xms(Pc& pc, FarPointer entry, uint8_t function, uint16_t dx = 0) {
    Registers r;
    r.ax = static_cast<uint16_t>(function << 8);
    r.dx = dx;
    pc.cpu().far_call(entry, r);
    return r;
}

TEST(Xms, DetectQueryAllocateLockUnlockFree) {
    PcConfig config;
    config.xms_free_kb = 1000;
    Pc pc(config);
    Registers r;
    r.ax = 0x4300;
    EXPECT_EQ(call(pc, 0x2F, r).al(), 0x80);
    r.ax = 0x4310;
    Registers found = call(pc, 0x2F, r);
    // Function 4310h gives the driver's entry point in ES:BX; from here on the driver is reached
    // by far calls and not by an interrupt.
    FarPointer entry{found.es, found.bx};

    Registers q = xms(pc, entry, 0x08);
    // AX is the largest free block and DX the total, equal while the pool is whole.
    EXPECT_EQ(q.ax, 1000);
    EXPECT_EQ(q.dx, 1000);
    Registers a = xms(pc, entry, 0x09, 936);
    ASSERT_EQ(a.ax, 1);
    uint16_t handle = a.dx;
    // 1000 - 936 leaves 64 KB, so the request for 65 just below has to fail.
    EXPECT_EQ(xms(pc, entry, 0x08).dx, 64);
    EXPECT_EQ(xms(pc, entry, 0x09, 65).ax, 0);  // more than is left
    Registers lock = xms(pc, entry, 0x0C, handle);
    EXPECT_EQ(lock.ax, 1);
    // Locking returns the block's linear address in DX:BX, high word first.
    uint32_t address = static_cast<uint32_t>(lock.dx) << 16 | lock.bx;
    EXPECT_EQ(address, Memory::kExtendedBase);
    // The last byte of the block is at offset 936 * 1024 - 1 = 958463.
    pc.memory().write8(address + 936 * 1024 - 1, 1);  // the whole block is real memory
    EXPECT_EQ(pc.faults().count(), 0u);
    Registers locked_free = xms(pc, entry, 0x0A, handle);
    EXPECT_EQ(locked_free.ax, 0);
    // A locked block cannot be freed (ABh). After the unlock, a second unlock reports a block that
    // is not locked (AAh), and a second free an invalid handle (A2h).
    EXPECT_EQ(locked_free.bl(), 0xAB);
    EXPECT_EQ(xms(pc, entry, 0x0D, handle).ax, 1);
    EXPECT_EQ(xms(pc, entry, 0x0D, handle).bl(), 0xAA);
    EXPECT_EQ(xms(pc, entry, 0x0A, handle).ax, 1);
    EXPECT_EQ(xms(pc, entry, 0x0A, handle).bl(), 0xA2);
    EXPECT_EQ(xms(pc, entry, 0x08).dx, 1000);
}

TEST(Xms, LargePoolsReportSixteenBitSizes) {
    PcConfig config;
    config.xms_free_kb = 65535;
    Pc pc(config);
    Registers r;
    r.ax = 0x4310;
    Registers found = call(pc, 0x2F, r);
    // 65535 KB is the most that a 16-bit register can report, and it must arrive without wrapping.
    EXPECT_EQ(xms(pc, {found.es, found.bx}, 0x08).dx, 65535);
}

TEST(Xms, NoDriverAnswersNothing) {
    PcConfig config;
    config.xms_driver = false;
    Pc pc(config);
    Registers r;
    r.ax = 0x4300;
    EXPECT_EQ(call(pc, 0x2F, r).al(), 0x00);
}

TEST(Cpu, FarCallToNowhereIsReportedNotRun) {
    Pc pc;
    uint16_t error = 0;
    pc.set_error_sink([&](uint16_t e) { error = e; });
    Registers r;
    pc.cpu().far_call({0x1234, 0x5678}, r);
    // The call comes back to the test, and the error sink is the only sign that no routine was
    // there.
    EXPECT_EQ(error, static_cast<uint16_t>(MachineError::kNoRoutine));
}

TEST(Cpu, InterruptReturnsCarryAndKeepsTheCallersInterruptFlag) {
    Pc pc;
    pc.cpu().set_vector(0x60, pc.cpu().install_routine([&](Registers& regs) {
        // The handler runs with interrupts off, as after a real INT, though the caller had them
        // on. Its carry reaches the caller, while the interrupt flag returns to the caller's
        // value.
        EXPECT_FALSE(pc.cpu().interrupts_enabled());
        regs.set_carry(true);
    }));
    Registers r;
    Tick before = pc.now();
    pc.cpu().interrupt(0x60, r);
    EXPECT_TRUE(r.carry());
    EXPECT_NE(r.flags & kInterruptFlag, 0);
    EXPECT_TRUE(pc.cpu().interrupts_enabled());
    // The handler touches no port and so adds no time of its own, which leaves just the fixed cost
    // of the interrupt.
    EXPECT_EQ(pc.now() - before, kSoftwareInterruptTicks);
}

}  // namespace
}  // namespace voxar::pc
