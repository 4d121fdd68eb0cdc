// Software interrupts and far calls with a register block.
#include <gtest/gtest.h>

#include "machine/interrupt_call.h"
#include "machine_test_support.h"

namespace voxar::machine {
namespace {

// A service behind a vector: checks what it was given and answers in every register.
struct EchoService {
    explicit EchoService(pc::Pc& pc) {
        where = pc.cpu().install_routine([this](pc::Registers& r) {
            seen = r;
            r.ax = static_cast<uint16_t>(r.ax + 1), r.bx = static_cast<uint16_t>(r.bx + 1);
            r.cx = static_cast<uint16_t>(r.cx + 1), r.dx = static_cast<uint16_t>(r.dx + 1);
            r.si = static_cast<uint16_t>(r.si + 1), r.di = static_cast<uint16_t>(r.di + 1);
            r.bp = static_cast<uint16_t>(r.bp + 1), r.es = static_cast<uint16_t>(r.es + 1);
            r.ds = 0x1234;  // a service that returns a pointer in DS
            r.set_carry(true);
        });
    }
    pc::FarPointer where;
    pc::Registers seen;
};

RegisterBlock Numbered(uint16_t tenth) {
    RegisterBlock r{1, 2, 3, 4, 5, 6, 7, 8, 9, tenth};
    return r;
}

void ExpectAnswered(const RegisterBlock& r) {
    EXPECT_EQ(r.AX, 2);
    EXPECT_EQ(r.BX, 3);
    EXPECT_EQ(r.CX, 4);
    EXPECT_EQ(r.DX, 5);
    EXPECT_EQ(r.DS, 0x1234);
    EXPECT_EQ(r.SI, 7);
    EXPECT_EQ(r.ES, 8);
    EXPECT_EQ(r.DI, 9);
    EXPECT_EQ(r.BP, 10);
    EXPECT_TRUE(r.Carry());
}

void ExpectGiven(const pc::Registers& seen) {
    EXPECT_EQ(seen.ax, 1);
    EXPECT_EQ(seen.bx, 2);
    EXPECT_EQ(seen.cx, 3);
    EXPECT_EQ(seen.dx, 4);
    EXPECT_EQ(seen.ds, 5);
    EXPECT_EQ(seen.si, 6);
    EXPECT_EQ(seen.es, 7);
    EXPECT_EQ(seen.di, 8);
    EXPECT_EQ(seen.bp, 9);
}

TEST(CallInterrupt, PassesEveryRegisterBothWaysAndReturnsTheFlagsInTheTenth) {
    pc::Pc pc;
    EchoService service(pc);
    pc.cpu().set_vector(0x66, service.where);
    RegisterBlock r = Numbered(0xAB66);  // only the low byte is the number
    const pc::Tick before = pc.now();
    CallInterrupt(pc, r);
    ExpectGiven(service.seen);
    ExpectAnswered(r);
    EXPECT_EQ(r.NumberOrFlags & 0x0002, 0x0002);  // a flags word: bit 1 always set
    EXPECT_EQ(pc.now() - before, pc::kSoftwareInterruptTicks);

    // Reused without setting the number again, the flags word picks the vector: 03h here.
    pc.cpu().set_vector(static_cast<uint8_t>(r.NumberOrFlags), service.where);
    r = Numbered(r.NumberOrFlags);
    CallInterrupt(pc, r);
    ExpectGiven(service.seen);
}

TEST(CallInterrupt, ReachesDosWithItsResultsAndCarry) {
    pc::Pc pc;
    RegisterBlock r;
    r.AX = 0x3521;  // get the vector of 21h itself
    r.NumberOrFlags = 0x21;
    CallInterrupt(pc, r);
    EXPECT_EQ((pc::FarPointer{r.ES, r.BX}), pc.cpu().vector(0x21));
    EXPECT_FALSE(r.Carry());

    r = {};
    r.AX = 0x4000;  // write to a handle that is not open
    r.BX = 9;
    r.NumberOrFlags = 0x21;
    CallInterrupt(pc, r);
    EXPECT_TRUE(r.Carry());
    EXPECT_EQ(r.AX, 6);  // invalid handle
}

TEST(CallFarProcedure, CallsTheEntryPointWithTheBlock) {
    pc::Pc pc;
    EchoService service(pc);
    RegisterBlock r = Numbered(0x0000);  // output only: whatever it holds goes unused
    CallFarProcedure(pc, service.where.segment, service.where.offset, r);
    ExpectGiven(service.seen);
    ExpectAnswered(r);

    // The XMS driver answers through its entry point.
    RegisterBlock multiplex;
    multiplex.AX = 0x4310;
    multiplex.NumberOrFlags = 0x2F;
    CallInterrupt(pc, multiplex);
    RegisterBlock query;
    query.AX = 0x0800;
    CallFarProcedure(pc, multiplex.ES, multiplex.BX, query);
    EXPECT_EQ(query.DX, pc.config().xms_free_kb);
}

}  // namespace
}  // namespace voxar::machine
