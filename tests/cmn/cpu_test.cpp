/*
 * Checks processor identification, clock measurement and memory sizes, mostly against simulated
 * hardware. A test describes a processor in the global fake and calls identifycpu, which asks
 * fakecpuid and refreshes CpuFlags. For measurements a fake system task moves the tick counts and
 * the cycle counter together, so the expected rates are plain arithmetic and not real timing.
 * Hooks are global: the fixtures put the previous ones back and identify once more, so later tests
 * see the real processor.
 */
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "cmn/cpu.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "plat/clock.h"
#include "plat/machine.h"
#include "support/catcher.h"

namespace {

// A processor described by the leaves it answers.
struct FakeCpu {
    const char *vendor;      // null: no identification instruction
    uint32_t leaf1eax, leaf1edx;
    uint32_t extendedeax, extendededx;   // leaf 0x80000001
};
FakeCpu fake;

// Returns false both when the instruction is missing and for a leaf not described here, so callers
// must cope with a refused leaf after others have succeeded.
bool fakecpuid(uint32_t leaf, uint32_t regs[4]) {
    if (!fake.vendor)
        return false;
    regs[0] = regs[1] = regs[2] = regs[3] = 0;
    if (leaf == 0) {
        // Leaf 0 reports the highest basic leaf in its first register, here 1.
        regs[0] = 1;
        // The registers are stored as eax, ebx, ecx, edx, but the vendor name runs through ebx,
        // edx, ecx. GenuineIntel is thus split as Genu in 1, ineI in 3 and ntel in 2.
        memcpy(&regs[1], fake.vendor + 0, 4);
        memcpy(&regs[3], fake.vendor + 4, 4);
        memcpy(&regs[2], fake.vendor + 8, 4);
    } else if (leaf == 1) {
        regs[0] = fake.leaf1eax;
        regs[3] = fake.leaf1edx;
    } else if (leaf == 0x80000001u) {
        regs[0] = fake.extendedeax;
        regs[3] = fake.extendededx;
    } else {
        return false;
    }
    return true;
}

// Bit positions in the edx feature word.
constexpr uint32_t MMX = 1u << 23, TSC = 1u << 4;

// Replaces the identification instruction for one test and clears ISMMX, because a value inherited
// from the environment would override the detected flag.
struct Identify : ::testing::Test {
    PlatCpuidProc previous;
    void SetUp() override {
        previous = plat_setcpuid(fakecpuid);
        unsetenv("ISMMX");
    }
    void TearDown() override {
        plat_setcpuid(previous);
        unsetenv("ISMMX");
        // Has to come after the hook and the variable are restored; otherwise CpuFlags would go on
        // describing the fake processor.
        identifycpu();
    }
};

}  // namespace

TEST_F(Identify, FlagsByVendorAndSignature) {
    // The signature holds stepping, model and family in its lowest three hex digits: 0x0543 is
    // family 5, model 4, stepping 3. In these cases pentium is set from family 5 upward, and
    // family6 for 6.
    struct Case {
        FakeCpu cpu;
        int32_t pentium, family6, mmx, tsc, cyrix, intel, amd, family, model, stepping;
    } cases[] = {
        {{"GenuineIntel", 0x0633, MMX | TSC, 0, 0}, 1, 1, 1, 1, 0, 1, 0, 6, 3, 3},
        {{"GenuineIntel", 0x0543, TSC, 0, 0}, 1, 0, 0, 1, 0, 1, 0, 5, 4, 3},
        {{"GenuineIntel", 0x0481, 0, 0, 0}, 0, 0, 0, 0, 0, 1, 0, 4, 8, 1},
        // AMD reads the extended leaf, not leaf 1.
        {{"AuthenticAMD", 0x0481, 0, 0x0580, MMX | TSC}, 1, 0, 1, 1, 0, 0, 1, 5, 8, 0},
        {{"CyrixInstead", 0x0520, MMX, 0, 0}, 1, 0, 1, 0, 1, 0, 0, 5, 2, 0},
    };
    for (const Case &c : cases) {
        fake = c.cpu;
        identifycpu();
        SCOPED_TRACE(c.cpu.vendor);
        EXPECT_EQ(CpuFlags.identification, 1);
        EXPECT_STREQ(CpuFlags.vendor, c.cpu.vendor);
        EXPECT_EQ(CpuFlags.pentium, c.pentium);
        EXPECT_EQ(CpuFlags.family6, c.family6);
        EXPECT_EQ(CpuFlags.mmx, c.mmx);
        EXPECT_EQ(CpuFlags.tsc, c.tsc);
        EXPECT_EQ(CpuFlags.cyrix, c.cyrix);
        EXPECT_EQ(CpuFlags.intel, c.intel);
        EXPECT_EQ(CpuFlags.amd, c.amd);
        EXPECT_EQ(CpuFlags.family, c.family);
        EXPECT_EQ(CpuFlags.model, c.model);
        EXPECT_EQ(CpuFlags.stepping, c.stepping);
    }
    // No identification instruction: every flag 0.
    fake = {nullptr, 0, 0, 0, 0};
    // The last case left pentium, mmx and cyrix set, so this also shows that old flags are
    // cleared.
    identifycpu();
    EXPECT_EQ(CpuFlags.identification, 0);
    EXPECT_EQ(CpuFlags.mmx | CpuFlags.tsc | CpuFlags.pentium | CpuFlags.cyrix, 0);
}

TEST_F(Identify, IsMmxOverrides) {
    fake = {"GenuineIntel", 0x0633, MMX | TSC, 0, 0};
    // The variable works both ways: 0 hides a feature the processor reports, and 1 further down
    // claims one it lacks. The tsc flag is left alone.
    setenv("ISMMX", "0", 1);
    identifycpu();
    EXPECT_EQ(CpuFlags.mmx, 0);
    fake = {"GenuineIntel", 0x0543, TSC, 0, 0};
    setenv("ISMMX", "1", 1);
    identifycpu();
    EXPECT_EQ(CpuFlags.mmx, 1);
    EXPECT_EQ(CpuFlags.tsc, 1);
}

TEST(CpuSpeed, Snapping) {
    // Measured MHz are pulled to a nearby nominal speed: 448 becomes 450, which is twelve steps of
    // 37.5. A speed that is already nominal, and 0, stay as they are.
    struct Case { uint32_t measured, snapped; } cases[] = {
        {199, 200}, {167, 167}, {0, 0}, {233, 233}, {298, 300}, {448, 450}, {2993, 3000}, {3599, 3600},
        {187, 188},   // 37.5 MHz steps round to even: 187.5 is 188
    };
    for (auto c : cases)
        EXPECT_EQ(snapcpuspeed(c.measured), c.snapped) << c.measured;
}

namespace {
// The timer and the time-stamp counter for a measurement: every run of the
// system tasks is one tick, and the counter moves 1990000 cycles a tick,
// 199 MHz at 100 Hz.
uint64_t cycles = 0;
uint32_t faketick(uint32_t, uint32_t) {
    TimerTicks.fetch_add(1);
    TaskTicks.fetch_add(1);
    cycles += 1990000;
    return 0;
}
uint64_t faketsc() { return cycles; }

// Adds simulated time to the simulated processor: the counter is read from cycles, and it moves
// only when faketick runs or a test changes it.
struct Measure : Identify {
    PlatTscProc previoustsc;
    void SetUp() override {
        Identify::SetUp();
        previoustsc = plat_settsc(faketsc);
        // Clears the whole task table so that faketick is the only routine run, and one run is one
        // tick.
        for (SystemTask &t : SystemTaskTable)
            t.routine.store(nullptr);
        addsystemtask(faketick, 0, 0);
        TaskTicks.fetch_add(1);
        TIMERHZ.store(100);
    }
    void TearDown() override {
        removesystemtask(faketick);
        TIMERHZ.store(0);
        plat_settsc(previoustsc);
        // Undone in reverse order of the set-up, with the base fixture last.
        Identify::TearDown();
    }
};
}  // namespace

TEST_F(Measure, ClockFromTheTimeStampCounter) {
    fake = {"GenuineIntel", 0x0633, MMX | TSC, 0, 0};
    identifycpu();
    // Twenty ticks of 1990000 cycles are 39800000, and five times that is 199000000.
    EXPECT_EQ(Btimerdts(), 199000000u);   // a fifth of a second, times five
    // The 199 MHz measured is snapped to 200 before it is returned and kept in CpuSpeed.
    EXPECT_EQ(getcpuspeed(), 200000000u);
    EXPECT_EQ(CpuSpeed, 200000000u);
}

TEST_F(Measure, LoopEstimateWithoutCounter) {
    // Each class's calibration: its machine's loops per second give its clock.
    struct Case { FakeCpu cpu; double loops; uint32_t mhz; } cases[] = {
        {{nullptr, 0, 0, 0, 0}, 1 / 1.7696985141611276e-6, 33},
        {{"CyrixInstead", 0x0420, 0, 0, 0}, 1 / 3.451746652841271e-7, 166},
        {{"GenuineIntel", 0x0520, 0, 0, 0}, 1 / 6.382602557253541e-7, 90},
        {{"GenuineIntel", 0x0630, 0, 0, 0}, 1 / 1.7743360390183594e-7, 233},
    };
    for (const Case &c : cases) {
        fake = c.cpu;
        identifycpu();
        // The tolerance is two parts in a million, enough for rounding the loops to a whole
        // number.
        EXPECT_NEAR(double(loopclockrate(uint64_t(c.loops + 0.5))), c.mhz * 1e6, c.mhz * 2.0) << c.mhz;
    }
    // Without identification the whole measurement runs on the loop count
    // and ends: one batch of 4096 divisions per fake tick, 25 ticks a quarter
    // second.
    fake = {nullptr, 0, 0, 0, 0};
    identifycpu();
    // That makes 4096 * 25 * 4 = 409600 loops a second, cut to whole MHz and snapped like a
    // counter measurement.
    EXPECT_EQ(getcpuspeed(), uint64_t(snapcpuspeed(uint32_t(loopclockrate(4096 * 25 * 4) / 1000000))) * 1000000);
}

TEST_F(Measure, NeedsATimer) {
    fake = {"GenuineIntel", 0x0633, MMX | TSC, 0, 0};
    // Lets the fatal reports return, so that the measurement goes on after them.
    FatalCatcher catcher;
    TIMERHZ.store(0);
    // Without a timer it reports, then measures on the assumed 100 Hz of the
    // millisecond clock: 199 MHz when the counter moves 1990 cycles a ms.
    removesystemtask(faketick);
    // A copy of the manual clock in which only sleep is replaced, so that sleeping moves the cycle
    // counter along with the time.
    PlatClockBackend clock = *plat_manualclock();
    clock.sleep = [](uint32_t ms) {
        plat_manualclockadvance(ms);
        // A millisecond is a tenth of a 100 Hz tick, so it adds 199000 cycles.
        cycles += uint64_t(ms) * 1990000 / 10;
    };
    const PlatClockBackend *previous = plat_setclockbackend(&clock);
    EXPECT_EQ(getcpuspeed(), 200000000u);
    // The backend is a local variable, so it must be taken out before this function returns.
    plat_setclockbackend(previous);
    ASSERT_EQ(catcher.count(), 2u);
    EXPECT_EQ(catcher.messages[0], "getcpuspeed - INITTIMER MUST BE INITIALIZED TO MEASURE CPU PERFORMANCE\n");
    EXPECT_EQ(catcher.messages[1], "getcpuspeed - INITTIMER REQUIRED TO DETERMINE CLOCK RATE\n");
}

TEST(Machine, MemoryIsSaturated) {
    // 8 GiB is 2 to the 33rd, whose low 32 bits are all zero.
    EXPECT_EQ(saturate32(uint64_t(8) << 30), 0xFFFFFFFFu);   // 8 GiB must not read as 0
    EXPECT_EQ(saturate32(0xFFFFFFFFu), 0xFFFFFFFFu);
    EXPECT_EQ(saturate32(16000000), 16000000u);
    EXPECT_GE(getphysicalmemory(), 16000000u);
    EXPECT_EQ(getphysicalmemory(), saturate32(plat_physicalmemory()));
    EXPECT_EQ(getpagefilesize(), saturate32(plat_pagefilesize()));
}

TEST(Machine, ThisProcessor) {
    identifycpu();
#if defined(__x86_64__)
    // Every 64-bit x86 processor has both the identification instruction and the time-stamp
    // counter, so these hold on real hardware.
    EXPECT_EQ(CpuFlags.identification, 1);
    EXPECT_EQ(CpuFlags.tsc, 1);
    EXPECT_EQ(CpuFlags.pentium, 1);
    EXPECT_EQ(strlen(CpuFlags.vendor), 12u);
    uint64_t a = plat_readtsc(), b = plat_readtsc();
    EXPECT_GE(b, a);
#endif
}
