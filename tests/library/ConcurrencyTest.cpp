// Several programs on one chip: the library's bus lock keeps their
// configuration sequences apart; the board sees any that cut in.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <map>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "LibraryFixture.h"

using namespace testsupport;

namespace {

// Only the program path is quoted here, so a caller must put quotes round any path inside
// `arguments`. The hammer answers 100 when the mode and the number of arguments don't match.
std::wstring HammerCommand(const std::wstring &arguments) {
    return L"\"" + testsupport::BinFolder() + L"wdt_hammer.exe\" " + arguments;
}

// The process id and tick count keep runs apart. Two calls with the same `what` within one tick
// would get the same name.
std::wstring UniqueName(const wchar_t *what) {
    return std::wstring(L"Local\\tarrow-test-") + what + L"-" + std::to_wstring(GetCurrentProcessId()) +
           L"-" + std::to_wstring(GetTickCount64());
}

// This has to be the very name the library waits on, or the holders below would block nothing. The
// Global prefix makes it one object for all sessions.
const wchar_t kBusMutexName[] = L"Global\\Access_ISABUS.HTP.Method";

// Another user of the bus, on a thread of its own: takes the bus mutex, holds
// it for a while, then releases it, or ends while holding it.
class BusHolder {
public:
    // DiesHoldingIt skips ReleaseMutex. Closing the handle doesn't give up ownership, so the
    // thread's end leaves the mutex abandoned.
    enum Ending { Releases, DiesHoldingIt };
    BusHolder(DWORD holdMs, Ending ending) : m_taken(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        // A mutex belongs to a thread, and its owner can take it again at once. Held on the test's
        // own thread, it would not hold up the library calls made there.
        m_thread = std::thread([this, holdMs, ending] {
            HANDLE bus = CreateMutexW(nullptr, TRUE, kBusMutexName);
            SetEvent(m_taken);
            Sleep(holdMs);
            if (ending == Releases) ReleaseMutex(bus);
            CloseHandle(bus);
        });
        WaitForSingleObject(m_taken, 10000);
    }
    // The thread uses the event, so it is joined before the handle closes. After Join the thread
    // is no longer joinable and the wait is skipped.
    ~BusHolder() {
        if (m_thread.joinable()) m_thread.join();
        CloseHandle(m_taken);
    }
    void Join() { m_thread.join(); }

private:
    HANDLE m_taken;
    std::thread m_thread;
};

// At 10,000,000 ticks a second, a difference of 12,000,000 ticks gives 1200.0 ms.
double MillisecondsSince(const LARGE_INTEGER &start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

}  // namespace

TEST_F(LibraryTest, TwoProcessesNeverInterleaveSequences) {
    Prepare();
    const std::wstring library = folder->File(testsupport::kLibraryFileName);
    const std::wstring startName = UniqueName(L"start");
    // Manual reset, so that one SetEvent lets both processes through.
    HANDLE start = CreateEventW(nullptr, TRUE, FALSE, startName.c_str());
    const int count = 2000;
    const std::wstring arguments = L"lib \"" + library + L"\" " + std::to_wstring(count) + L" " + startName;
    ChildProcess first(HammerCommand(arguments)), second(HammerCommand(arguments));
    ASSERT_TRUE(first.Started() && second.Started());
    Sleep(300);  // let both reach the start line
    SetEvent(start);
    // Exit code 0 means all 2000 operations succeeded; 10 is a failed Library_Initial, 11 the
    // start event, 12 a failed operation.
    EXPECT_EQ(0u, first.Wait(120000));
    EXPECT_EQ(0u, second.Wait(120000));
    CloseHandle(start);

    const std::vector<simboard::TraceEntry> trace = board->Trace();
    EXPECT_EQ(0u, board->GetCounters().interleaved);
    EXPECT_FALSE(board->Chip().unlockStage);
    // The runs overlapped: the trace switches between the two processes.
    size_t switches = 0;
    // Two runs one after the other would give a single switch, so more than two proves that they
    // overlapped.
    for (size_t i = 1; i < trace.size(); ++i) switches += trace[i].process != trace[i - 1].process;
    EXPECT_GT(switches, 2u);
    // The hammer repeats five operations: Set_Counter 7 accesses, Get_Counter 7, Set_Count_Mode 9,
    // Get_Active 7, Set_Status_Clear 9. That is 39 a round, 400 rounds a process, 31,200 in all.
    EXPECT_EQ(2u * (count / 5) * (7 + 7 + 9 + 7 + 9), trace.size());
}

// The counterpart of the test above: it shows that the board does count an intrusion, so a zero
// there means something. The raw client leaves the chip after its unlock keys, without taking the
// bus lock.
TEST_F(LibraryTest, BoardDetectsARawClientCuttingIn) {
    Prepare();
    ChildProcess raw(HammerCommand(L"open \"" + testsupport::BuiltProviderPath() + L"\""));
    ASSERT_EQ(0u, raw.Wait());
    EXPECT_EQ(0u, board->GetCounters().interleaved);
    EXPECT_EQ(1, wdt->Library_Initial());
    wdt->Get_Counter();
    EXPECT_EQ(7u, board->GetCounters().interleaved) << "each access of the library cut in";
}

// Without the bus, a sequence's writes could land inside the holder's open
// sequence: after its one-second wait the operation leaves the chip alone.
TEST_F(LibraryTest, BusyBusFailsAfterOneSecondWithoutTouchingThePorts) {
    Prepare();
    SetWatchdog(kCounterRegister, 77);
    ASSERT_EQ(1, wdt->Library_Initial());
    {
        BusHolder holder(2500, BusHolder::Releases);
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        EXPECT_EQ(-1, wdt->Get_Counter());
        const double waited = MillisecondsSince(start);
        // The lower bound leaves 50 ms for timer tolerance; the upper one stays below the holder's
        // 2500 ms, so the call must have given up by itself.
        EXPECT_GE(waited, 950.0);
        EXPECT_LT(waited, 2400.0) << "gave up only after the holder let go";
        // This call begins about one second into the hold and gives up at about two, still before
        // the release at 2.5 seconds.
        EXPECT_EQ(-1, wdt->Set_Counter(5));
        EXPECT_TRUE(Trace().empty()) << "a port was touched while another user held the bus";
        EXPECT_EQ(77, Watchdog(kCounterRegister));
        holder.Join();
    }
    EXPECT_EQ(77, wdt->Get_Counter());
    EXPECT_EQ(1, wdt->Set_Counter(5));
    EXPECT_EQ(5, Watchdog(kCounterRegister));
    // Seven accesses for the read and seven for the write; the refused calls added none.
    EXPECT_EQ(14u, Trace().size());
}

TEST_F(LibraryTest, BusyBusMakesAnotherProgramLeaveTheChipAlone) {
    Prepare();
    SetWatchdog(kCounterRegister, 77);
    // The test's own thread can be the holder here, because the blocked caller is another process.
    HANDLE bus = CreateMutexW(nullptr, TRUE, kBusMutexName);
    ASSERT_NE(nullptr, bus);
    const std::wstring library = folder->File(testsupport::kLibraryFileName);
    const std::wstring readyName = UniqueName(L"ready");
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
    ChildProcess blocked(HammerCommand(L"one \"" + library + L"\" " + readyName));
    // The hammer sets this event after Library_Initial and just before its read, so the ten
    // seconds below don't include its start-up.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ready, 30000));
    // The exit code is the result of Get_Counter itself; a failed set-up would show as 250 or 251
    // instead.
    EXPECT_EQ(static_cast<DWORD>(-1), blocked.Wait(10000));
    EXPECT_TRUE(Trace().empty());

    ReleaseMutex(bus);
    CloseHandle(bus);
    ResetEvent(ready);
    ChildProcess afterwards(HammerCommand(L"one \"" + library + L"\" " + readyName));
    EXPECT_EQ(77u, afterwards.Wait(10000));
    EXPECT_EQ(7u, Trace().size());
    CloseHandle(ready);
}

// A holder that died mid-sequence left the mutex abandoned: it is taken over.
TEST_F(LibraryTest, AbandonedBusMutexIsTakenOver) {
    Prepare();
    SetWatchdog(kCounterRegister, 77);
    ASSERT_EQ(1, wdt->Library_Initial());
    // The temporary is joined and destroyed within this statement, so the holder's thread has
    // ended before the read begins. A wait on an abandoned mutex still grants ownership.
    BusHolder(0, BusHolder::DiesHoldingIt).Join();
    EXPECT_EQ(77, wdt->Get_Counter());
    EXPECT_EQ(7u, Trace().size());
}

// Whoever creates the bus mutex first, everyone may wait on and release it.
TEST_F(LibraryTest, BusMutexLetsEveryoneShareIt) {
    Prepare();
    // The access list is fixed by whoever creates the mutex; opening an existing one ignores the
    // caller's security attributes.
    ASSERT_EQ(nullptr, OpenMutexW(SYNCHRONIZE, FALSE, kBusMutexName)) << "another holder would decide the list";
    ASSERT_GE(wdt->Get_Counter(), 0);
    HANDLE bus = OpenMutexW(READ_CONTROL, FALSE, kBusMutexName);
    ASSERT_NE(nullptr, bus);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS),
              GetSecurityInfo(bus, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &descriptor));
    // A null list would mean full access for everyone, and the loop below would have nothing to
    // read.
    ASSERT_NE(nullptr, dacl);
    std::map<std::wstring, ACCESS_MASK> granted;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE *ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void **>(&ace)));
        // The cast above fits only this type of entry, so the type is checked before the mask and
        // SID are read.
        ASSERT_EQ(ACCESS_ALLOWED_ACE_TYPE, ace->Header.AceType);
        wchar_t *sid = nullptr;
        ASSERT_TRUE(ConvertSidToStringSidW(&ace->SidStart, &sid));
        granted[sid] = ace->Mask;
        LocalFree(sid);
    }
    // `dacl` points into this block, so it is freed only after the loop.
    LocalFree(descriptor);
    CloseHandle(bus);
    const std::map<std::wstring, ACCESS_MASK> expected = {
        {L"S-1-1-0", SYNCHRONIZE | MUTEX_MODIFY_STATE},  // Everyone
        {L"S-1-5-18", MUTEX_ALL_ACCESS},                 // LocalSystem
        {L"S-1-5-32-544", MUTEX_ALL_ACCESS},             // Administrators
    };
    // The maps must match exactly: an additional account or a wider mask fails as well as a
    // missing one.
    EXPECT_EQ(expected, granted);
}
