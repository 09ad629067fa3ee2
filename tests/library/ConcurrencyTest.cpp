// Several programs on one chip: the library's bus lock keeps their
// configuration sequences apart; the board sees any that cut in.
#include "ChildProcess.h"
#include "LibraryFixture.h"

using testsupport::ChildProcess;

namespace {

std::wstring HammerCommand(const std::wstring &arguments) {
    return L"\"" + testsupport::BinFolder() + L"wdt_hammer.exe\" " + arguments;
}

std::wstring UniqueName(const wchar_t *what) {
    return std::wstring(L"Local\\tarrow-test-") + what + L"-" + std::to_wstring(GetCurrentProcessId()) +
           L"-" + std::to_wstring(GetTickCount64());
}

}  // namespace

TEST_F(LibraryTest, TwoProcessesNeverInterleaveSequences) {
    Prepare();
    const std::wstring library = folder->File(testsupport::kLibraryFileName);
    const std::wstring startName = UniqueName(L"start");
    HANDLE start = CreateEventW(nullptr, TRUE, FALSE, startName.c_str());
    const int count = 2000;
    const std::wstring arguments = L"lib \"" + library + L"\" " + std::to_wstring(count) + L" " + startName;
    ChildProcess first(HammerCommand(arguments)), second(HammerCommand(arguments));
    ASSERT_TRUE(first.Started() && second.Started());
    Sleep(300);  // let both reach the start line
    SetEvent(start);
    EXPECT_EQ(0u, first.Wait(120000));
    EXPECT_EQ(0u, second.Wait(120000));
    CloseHandle(start);

    const std::vector<simboard::TraceEntry> trace = board->Trace();
    EXPECT_EQ(0u, board->GetCounters().interleaved);
    EXPECT_FALSE(board->Chip().unlockStage);
    // The runs overlapped: the trace switches between the two processes.
    size_t switches = 0;
    for (size_t i = 1; i < trace.size(); ++i) switches += trace[i].process != trace[i - 1].process;
    EXPECT_GT(switches, 2u);
    EXPECT_EQ(2u * (count / 5) * (7 + 7 + 9 + 7 + 9), trace.size());
}

TEST_F(LibraryTest, BoardDetectsARawClientCuttingIn) {
    Prepare();
    ChildProcess raw(HammerCommand(L"open \"" + testsupport::BuiltProviderPath() + L"\""));
    ASSERT_EQ(0u, raw.Wait());
    EXPECT_EQ(0u, board->GetCounters().interleaved);
    EXPECT_EQ(1, wdt->Library_Initial());
    wdt->Get_Counter();
    EXPECT_EQ(7u, board->GetCounters().interleaved) << "each access of the library cut in";
}

TEST_F(LibraryTest, SequenceWaitsForTheBusLockAtMostOneSecond) {
    Prepare();
    SetWatchdog(0xF1, 77);
    HANDLE bus = CreateMutexW(nullptr, TRUE, L"Global\\Access_ISABUS.HTP.Method");
    ASSERT_NE(nullptr, bus);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(bus, 5000));
    const std::wstring readyName = UniqueName(L"ready");
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
    ChildProcess reader(HammerCommand(L"one \"" + folder->File(testsupport::kLibraryFileName) + L"\" " +
                                      readyName));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ready, 30000));
    Sleep(300);
    EXPECT_TRUE(Trace().empty()) << "the reader went ahead while another program held the bus";

    // Still held: after its one-second wait the reader goes on as before.
    EXPECT_EQ(77u, reader.Wait(10000));
    EXPECT_EQ(7u, Trace().size());
    ReleaseMutex(bus);
    ReleaseMutex(bus);
    CloseHandle(bus);
    CloseHandle(ready);
}
