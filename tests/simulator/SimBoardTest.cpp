// The shared board and its provider DLL as the library sees them.
#include <windows.h>

#include <gtest/gtest.h>

#include "CaseFolder.h"
#include "ChildProcess.h"
#include "PortTrace.h"
#include "SimBoard.h"

using testsupport::In;
using testsupport::Out;

namespace {

class SimBoardTest : public ::testing::Test {
protected:
    SimBoardTest() : folder(L"simboard"), board(folder.StatePath()) {}
    void SetUp() override {
        ASSERT_TRUE(board.IsOpen());
        board.Reset();
        folder.UseBoardState();
    }
    testsupport::CaseFolder folder;
    simboard::Board board;
};

}  // namespace

TEST_F(SimBoardTest, TwoHandlesOnOneFileShareOneChip) {
    simboard::Board other(folder.StatePath());
    board.SetRegister(8, 0xF1, 0x42);
    EXPECT_EQ(0x42, other.Register(8, 0xF1));
    other.Out(0x2E, 0x87);
    EXPECT_EQ(1u, board.GetCounters().traceTotal);

    testsupport::CaseFolder elsewhere(L"simboard-other");
    simboard::Board separate(elsewhere.StatePath());
    EXPECT_EQ(0x00, separate.Register(8, 0xF1)) << "another file is another board";
}

TEST_F(SimBoardTest, TracesEveryAccessAndSignExtendsOnRequest) {
    board.SetRegister(0, 0x07, 8);
    board.SetRegister(8, 0xF1, 0x80);
    board.Out(0x2E, 0x87);
    board.Out(0x2E, 0x87);
    board.Out(0x2E, 0xF1);
    EXPECT_EQ(0x80, board.In(0x2F));
    board.SetSignExtend(true);
    EXPECT_EQ(0xFF80, board.In(0x2F));
    EXPECT_EQ(0xFFFF, board.In(0x99));
    const std::vector<testsupport::PortAccess> expected = {Out(0x2E, 0x87), Out(0x2E, 0x87), Out(0x2E, 0xF1),
                                                           In(0x2F, 0x80),  In(0x2F, 0x80),  In(0x99, 0xFF)};
    EXPECT_EQ(expected, testsupport::Accesses(board));
    EXPECT_EQ(GetCurrentProcessId(), board.Trace().front().process);
    board.ClearTrace();
    EXPECT_TRUE(board.Trace().empty());
}

TEST_F(SimBoardTest, ManualClockMovesOnlyWhenAdvanced) {
    board.SetManualClock(true);
    board.SetRegister(8, 0x30, 1);
    board.SetRegister(8, 0xF1, 5);
    Sleep(1200);
    EXPECT_EQ(5, board.Register(8, 0xF1));
    board.Advance(2000);
    EXPECT_EQ(3, board.Register(8, 0xF1));
    board.Advance(3000);
    EXPECT_EQ(1u, board.GetCounters().resets);
}

TEST_F(SimBoardTest, RealClockCountsDown) {
    board.SetRegister(8, 0x30, 1);
    const uint64_t start = GetTickCount64();
    board.SetRegister(8, 0xF1, 50);
    Sleep(2100);
    const int counter = board.Register(8, 0xF1);
    const int seconds = static_cast<int>((GetTickCount64() - start) / 1000);
    EXPECT_LE(counter, 48);
    EXPECT_GE(counter, 50 - seconds - 1);
}

TEST_F(SimBoardTest, ProviderCountsLoadsAndHowItWasUnloaded) {
    typedef BOOL(WINAPI * DriverOpenEntry)(void);
    HMODULE provider = LoadLibraryW(testsupport::BuiltProviderPath().c_str());
    ASSERT_NE(nullptr, provider);
    auto driverOpen =
        reinterpret_cast<DriverOpenEntry>(reinterpret_cast<void *>(GetProcAddress(provider, "IsInpOutDriverOpen")));
    ASSERT_NE(nullptr, driverOpen);
    EXPECT_TRUE(driverOpen());
    board.SetDriverOpen(false);
    EXPECT_FALSE(driverOpen());
    FreeLibrary(provider);
    EXPECT_EQ(1u, board.GetCounters().loads);
    EXPECT_EQ(1u, board.GetCounters().freeLibraryUnloads);
    EXPECT_EQ(0u, board.GetCounters().exitDetaches);

    // A process that ends with the provider loaded detaches it at exit.
    testsupport::ChildProcess raw(L"\"" + testsupport::BinFolder() + L"wdt_hammer.exe\" open \"" +
                                  testsupport::BuiltProviderPath() + L"\"");
    ASSERT_EQ(0u, raw.Wait());
    EXPECT_EQ(2u, board.GetCounters().loads);
    EXPECT_EQ(1u, board.GetCounters().freeLibraryUnloads);
    EXPECT_EQ(1u, board.GetCounters().exitDetaches);
}

TEST_F(SimBoardTest, ToolShowsAndChangesTheBoard) {
    const std::wstring tool = L"\"" + testsupport::BinFolder() + L"SimBoard_Tool.exe\" ";
    {
        testsupport::ChildProcess set(tool + L"set 0xF1 30");
        ASSERT_EQ(0u, set.Wait());
        EXPECT_NE(std::string::npos, set.Out().find("counter 30"));
    }
    EXPECT_EQ(30, board.Register(8, 0xF1));
    {
        testsupport::ChildProcess driver(tool + L"driver closed");
        ASSERT_EQ(0u, driver.Wait());
    }
    EXPECT_FALSE(board.DriverOpen());
    {
        testsupport::ChildProcess clock(tool + L"clock manual");
        ASSERT_EQ(0u, clock.Wait());
    }
    board.SetRegister(8, 0x30, 1);
    {
        testsupport::ChildProcess advance(tool + L"advance 10s");
        ASSERT_EQ(0u, advance.Wait());
    }
    EXPECT_EQ(20, board.Register(8, 0xF1));
    const wchar_t *wrong[] = {L"set 0x100 1", L"advance soon", L"driver maybe", L"frobnicate"};
    for (const wchar_t *arguments : wrong) {
        testsupport::ChildProcess bad(tool + arguments);
        EXPECT_EQ(2u, bad.Wait()) << arguments;
    }
    EXPECT_EQ(20, board.Register(8, 0xF1));
}

// The tool's durations read as the command-line tool's: a bare number is
// seconds; s, m and ms suffixes.
TEST_F(SimBoardTest, ToolAdvancesInTheCommandLineToolsUnits) {
    const std::wstring tool = L"\"" + testsupport::BinFolder() + L"SimBoard_Tool.exe\" ";
    board.SetManualClock(true);
    board.SetRegister(8, 0xF1, 200);
    board.SetRegister(8, 0x30, 1);
    const struct {
        const wchar_t *arguments;
        int counter;  // after the step, counting seconds
    } steps[] = {
        {L"advance 10", 190},    {L"advance 10s", 180},  {L"advance 1m", 120},
        {L"advance 1500ms", 119}, {L"advance 500ms", 118}, {L"advance 0", 118},
    };
    for (const auto &step : steps) {
        testsupport::ChildProcess advance(tool + step.arguments);
        EXPECT_EQ(0u, advance.Wait()) << step.arguments;
        EXPECT_EQ(step.counter, board.Register(8, 0xF1)) << step.arguments;
    }
    for (const wchar_t *arguments : {L"advance 5MS", L"advance 1.5s", L"advance -1", L"advance 10sec", L"advance"}) {
        testsupport::ChildProcess bad(tool + arguments);
        EXPECT_EQ(2u, bad.Wait()) << arguments;
    }
    EXPECT_EQ(118, board.Register(8, 0xF1));
}
