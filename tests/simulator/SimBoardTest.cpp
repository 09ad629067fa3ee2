// The shared board and its provider DLL as the library sees them.
#include <windows.h>

#include <gtest/gtest.h>

#include "BoardCase.h"
#include "ChildProcess.h"
#include "PortTrace.h"

using namespace testsupport;

namespace {

// The board as a program finds it: counting in real time unless a case
// stops the clock.
class SimBoardTest : public BoardCase {
protected:
    void SetUp() override {
        PrepareBoard(L"simboard-");
        // A fatal failure inside PrepareBoard returns only from that helper, so SetUp has to stop
        // here itself before it uses the board.
        if (HasFatalFailure()) return;
        board->SetManualClock(false);
    }
};

}  // namespace

TEST_F(SimBoardTest, TwoHandlesOnOneFileShareOneChip) {
    simboard::Board other(folder->StatePath());
    SetWatchdog(kCounterRegister, 0x42);
    EXPECT_EQ(0x42, other.Register(kWatchdogDevice, kCounterRegister));
    // Sent through one handle and counted by the other. The total is exactly 1 because setting a
    // register directly is not traced.
    other.Out(chip::kIndexPort, chip::kUnlockKey);
    EXPECT_EQ(1u, board->GetCounters().traceTotal);

    CaseFolder elsewhere(L"simboard-other");
    simboard::Board separate(elsewhere.StatePath());
    EXPECT_EQ(0x00, separate.Register(kWatchdogDevice, kCounterRegister)) << "another file is another board";
}

TEST_F(SimBoardTest, TracesEveryAccessAndSignExtendsOnRequest) {
    const uint16_t index = chip::kIndexPort, data = chip::kDataPort, unlock = chip::kUnlockKey;
    const uint16_t elsewhere = 0x99;  // no port of the chip
    // With the device selected directly, the two keys and one index write are enough to reach the
    // counter, which keeps the expected trace short.
    board->SetRegister(0, chip::kDeviceSelect, kWatchdogDevice);
    SetWatchdog(kCounterRegister, 0x80);
    board->Out(index, unlock);
    board->Out(index, unlock);
    board->Out(index, kCounterRegister);
    EXPECT_EQ(0x80, board->In(data));
    board->SetSignExtend(true);
    // Sign extension copies the byte's top bit into the upper half, so 0x80 arrives as 0xFF80 and
    // the 0xFF of an unanswered port as 0xFFFF.
    EXPECT_EQ(0xFF80, board->In(data));
    EXPECT_EQ(0xFFFF, board->In(elsewhere));
    // The trace keeps the plain byte whatever the caller received: both reads of the counter
    // appear as 0x80, and the last one as 0xFF.
    const std::vector<PortAccess> expected = {Out(index, unlock), Out(index, unlock), Out(index, kCounterRegister),
                                              In(data, 0x80),     In(data, 0x80),     In(elsewhere, 0xFF)};
    EXPECT_EQ(expected, Accesses(*board));
    // Programs can share a board, and the process ID in each entry is what lets a test pick out
    // its own accesses.
    EXPECT_EQ(GetCurrentProcessId(), board->Trace().front().process);
    board->ClearTrace();
    EXPECT_TRUE(board->Trace().empty());
}

TEST_F(SimBoardTest, ManualClockMovesOnlyWhenAdvanced) {
    board->SetManualClock(true);
    SetWatchdog(kActiveRegister, kActiveBit);
    SetWatchdog(kCounterRegister, 5);
    // Longer than one counting unit, so a clock still running in real time would have lowered the
    // counter.
    Sleep(1200);
    EXPECT_EQ(5, Watchdog(kCounterRegister));
    board->Advance(2000);
    EXPECT_EQ(3, Watchdog(kCounterRegister));
    board->Advance(3000);
    EXPECT_EQ(1u, board->GetCounters().resets);
}

TEST_F(SimBoardTest, RealClockCountsDown) {
    SetWatchdog(kActiveRegister, kActiveBit);
    // Taken before the counter is loaded, so the measured time is never shorter than the time the
    // counter ran.
    const uint64_t start = GetTickCount64();
    SetWatchdog(kCounterRegister, 50);
    Sleep(2100);
    const int counter = Watchdog(kCounterRegister);
    const int seconds = static_cast<int>((GetTickCount64() - start) / 1000);
    // At least two whole seconds have passed, so 50 must have dropped to 48 or less.
    EXPECT_LE(counter, 48);
    // A slow machine may sleep far longer, so the lower bound follows the time measured: after 5
    // seconds the counter may be as low as 50 - 5 - 1 = 44, the last 1 allowing for part seconds.
    EXPECT_GE(counter, 50 - seconds - 1);
}

TEST_F(SimBoardTest, ProviderCountsLoadsAndHowItWasUnloaded) {
    typedef BOOL(WINAPI * DriverOpenEntry)(void);
    HMODULE provider = LoadLibraryW(BuiltProviderPath().c_str());
    ASSERT_NE(nullptr, provider);
    auto driverOpen =
        reinterpret_cast<DriverOpenEntry>(reinterpret_cast<void *>(GetProcAddress(provider, "IsInpOutDriverOpen")));
    ASSERT_NE(nullptr, driverOpen);
    EXPECT_TRUE(driverOpen());
    // The provider stays loaded across this change, so its answer has to come from the shared
    // board and not from a value kept at load time.
    board->SetDriverOpen(false);
    EXPECT_FALSE(driverOpen());
    FreeLibrary(provider);
    EXPECT_EQ(1u, board->GetCounters().loads);
    EXPECT_EQ(1u, board->GetCounters().freeLibraryUnloads);
    EXPECT_EQ(0u, board->GetCounters().exitDetaches);

    // A process that ends with the provider loaded detaches it at exit.
    ChildProcess raw(L"\"" + BinFolder() + L"wdt_hammer.exe\" open \"" + BuiltProviderPath() + L"\"");
    // Wait also makes the order certain: the counters are read after the child has ended and its
    // provider has detached.
    ASSERT_EQ(0u, raw.Wait());
    EXPECT_EQ(2u, board->GetCounters().loads);
    // Still 1 from this process's own FreeLibrary; the child's detach is counted apart as an exit.
    EXPECT_EQ(1u, board->GetCounters().freeLibraryUnloads);
    EXPECT_EQ(1u, board->GetCounters().exitDetaches);
}

TEST_F(SimBoardTest, ToolShowsAndChangesTheBoard) {
    // The quotes keep a folder name with spaces in one piece, and the trailing space separates the
    // arguments added later.
    const std::wstring tool = L"\"" + BinFolder() + L"SimBoard_Tool.exe\" ";
    {  // the register as an operator types it
        ChildProcess set(tool + L"set 0xF1 30");
        ASSERT_EQ(0u, set.Wait());
        EXPECT_NE(std::string::npos, set.Out().find("counter 30"));
    }
    EXPECT_EQ(30, Watchdog(kCounterRegister));
    {
        ChildProcess driver(tool + L"driver closed");
        ASSERT_EQ(0u, driver.Wait());
    }
    // The tool ran as another process, yet its change shows here at once through the shared state.
    EXPECT_FALSE(board->DriverOpen());
    {
        ChildProcess clock(tool + L"clock manual");
        ASSERT_EQ(0u, clock.Wait());
    }
    // Activated only after the clock was stopped; before that, real time would take seconds off
    // the 30 and the expected 20 would not be certain.
    SetWatchdog(kActiveRegister, kActiveBit);
    {
        ChildProcess advance(tool + L"advance 10s");
        ASSERT_EQ(0u, advance.Wait());
    }
    EXPECT_EQ(20, Watchdog(kCounterRegister));
    // An operand out of range, a word that is no duration, an unknown setting and an unknown
    // command all end with exit code 2, and the counter checked afterwards has not moved.
    const wchar_t *wrong[] = {L"set 0x100 1", L"advance soon", L"driver maybe", L"frobnicate"};
    for (const wchar_t *arguments : wrong) {
        ChildProcess bad(tool + arguments);
        EXPECT_EQ(2u, bad.Wait()) << arguments;
    }
    EXPECT_EQ(20, Watchdog(kCounterRegister));
}

// A board without the chip: every port reads 0xFF and no write lands, so
// the ID reads 0xFFFF; present again, the chip answers as it was.
TEST_F(SimBoardTest, ToolTakesTheChipAwayAndBack) {
    const std::wstring tool = L"\"" + BinFolder() + L"SimBoard_Tool.exe\" ";
    const uint16_t index = chip::kIndexPort, data = chip::kDataPort;
    SetWatchdog(kCounterRegister, 0x42);
    // Reads the ID as a program would, through the ports and one byte at a time, and locks the
    // space again. The masks drop a possible sign extension before the bytes are joined, so two
    // reads of 0xFF give 0xFFFF.
    const auto readId = [&] {
        board->Out(index, chip::kUnlockKey);
        board->Out(index, chip::kUnlockKey);
        board->Out(index, chip::kChipIdHigh);
        const uint16_t high = board->In(data);
        board->Out(index, chip::kChipIdLow);
        const uint16_t low = board->In(data);
        board->Out(index, chip::kLockKey);
        return static_cast<uint16_t>((high & 0xFF) << 8 | (low & 0xFF));
    };
    EXPECT_EQ(chip::kChipId, readId());
    {
        ChildProcess absent(tool + L"chip absent");
        ASSERT_EQ(0u, absent.Wait());
    }
    EXPECT_FALSE(board->ChipPresent());
    EXPECT_EQ(0xFFFF, readId());
    // A complete write of 0x10 to the counter, keys included, sent to a board without its chip.
    // The checks after the chip's return show that none of it took effect.
    board->Out(index, chip::kUnlockKey);
    board->Out(index, chip::kUnlockKey);
    board->Out(index, chip::kDeviceSelect);
    board->Out(data, kWatchdogDevice);
    board->Out(index, kCounterRegister);
    EXPECT_EQ(0xFF, board->In(data));
    board->Out(data, 0x10);
    board->Out(index, chip::kLockKey);
    {
        ChildProcess show(tool + L"show");
        ASSERT_EQ(0u, show.Wait());
        EXPECT_NE(std::string::npos, show.Out().find("absent")) << show.Out();
    }
    {
        ChildProcess present(tool + L"chip present");
        ASSERT_EQ(0u, present.Wait());
    }
    EXPECT_EQ(0x42, Watchdog(kCounterRegister)) << "no write landed while the chip was away";
    EXPECT_FALSE(chip::IsOpen(board->Chip())) << "nor the keys";
    EXPECT_EQ(chip::kChipId, readId());
    ChildProcess bad(tool + L"chip maybe");
    EXPECT_EQ(2u, bad.Wait());
}

// The tool's durations read as the command-line tool's: a bare number is
// seconds; s, m and ms suffixes.
TEST_F(SimBoardTest, ToolAdvancesInTheCommandLineToolsUnits) {
    const std::wstring tool = L"\"" + BinFolder() + L"SimBoard_Tool.exe\" ";
    board->SetManualClock(true);
    SetWatchdog(kCounterRegister, 200);
    SetWatchdog(kActiveRegister, kActiveBit);
    // The steps build on each other: 200 - 10 = 190, then 180, and a minute less is 120. The 1500
    // ms take one second and leave 500 ms over, which the next 500 ms complete, giving 119 and
    // then 118.
    const struct {
        const wchar_t *arguments;
        int counter;  // after the step, counting seconds
    } steps[] = {
        {L"advance 10", 190},    {L"advance 10s", 180},  {L"advance 1m", 120},
        {L"advance 1500ms", 119}, {L"advance 500ms", 118}, {L"advance 0", 118},
    };
    for (const auto &step : steps) {
        ChildProcess advance(tool + step.arguments);
        EXPECT_EQ(0u, advance.Wait()) << step.arguments;
        EXPECT_EQ(step.counter, Watchdog(kCounterRegister)) << step.arguments;
    }
    // Suffixes are lower case and exact, numbers are whole and not negative, and the duration may
    // not be left out. A refused one must not move the clock, which the last check confirms.
    for (const wchar_t *arguments : {L"advance 5MS", L"advance 1.5s", L"advance -1", L"advance 10sec", L"advance"}) {
        ChildProcess bad(tool + arguments);
        EXPECT_EQ(2u, bad.Wait()) << arguments;
    }
    EXPECT_EQ(118, Watchdog(kCounterRegister));
}

// After a time-out, the tool's reboot stops the count and keeps the status
// bit for the software that starts next; a board that did not time out
// reboots with the bit clear.
TEST_F(SimBoardTest, ToolRebootKeepsTheTimeOutStatus) {
    const std::wstring tool = L"\"" + BinFolder() + L"SimBoard_Tool.exe\" ";
    board->SetManualClock(true);
    for (const bool timedOut : {true, false}) {
        // The first pass ends with the time-out bit still set, since the reboot keeps it; without
        // this the second pass would not start as a board that never timed out.
        SetWatchdog(kStatusRegister, 0);
        SetWatchdog(kActiveRegister, kActiveBit);
        SetWatchdog(kCounterRegister, 10);
        // Ten seconds take the counter from 10 to exactly 0; in the other pass the reboot meets a
        // watchdog that is still counting.
        if (timedOut) board->Advance(10000);
        // Read after the time-out, so the later comparison covers just what happens from the
        // reboot on.
        const uint32_t resets = board->GetCounters().resets;
        ChildProcess reboot(tool + L"reboot");
        ASSERT_EQ(0u, reboot.Wait());
        EXPECT_NE(std::string::npos, reboot.Out().find(timedOut ? "time-out" : "running")) << reboot.Out();
        EXPECT_EQ(timedOut ? kTimeoutBit : 0, Watchdog(kStatusRegister)) << timedOut;
        EXPECT_EQ(0, Watchdog(kActiveRegister)) << timedOut;
        EXPECT_EQ(0, Watchdog(kCounterRegister)) << timedOut;
        // Far more than the ten seconds loaded, so a count that outlived the reboot would add a
        // reset.
        board->Advance(600000);
        EXPECT_EQ(resets, board->GetCounters().resets) << "the count stopped";
        EXPECT_TRUE(board->ManualClock()) << "the board's switches stay";
    }
}
