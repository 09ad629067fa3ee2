// Another program on the ISA bus, under Wine on the simulated board in real
// time: bursts that each stay just under the second a library call waits,
// and a bus taken for good. Neither may reset a healthy machine, and each
// is said.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ChipModel.h"
#include "CliCase.h"
#include "Occurrences.h"
#include "PortTrace.h"
#include "WaitUntil.h"

namespace clitest {
namespace {

using namespace testsupport;

const wchar_t kBusName[] = L"Global\\Access_ISABUS.HTP.Method";

// Takes the bus again and again for `burstMs`, letting go for a moment in
// between, until it is destroyed.
class BusBursts {
public:
    explicit BusBursts(DWORD burstMs)
        : m_thread([this, burstMs] {
              HANDLE bus = CreateMutexW(nullptr, FALSE, kBusName);
              while (!m_stop) {
                  WaitForSingleObject(bus, INFINITE);
                  ++bursts;
                  Sleep(burstMs);
                  ReleaseMutex(bus);
                  Sleep(10);
              }
              CloseHandle(bus);
          }) {}
    ~BusBursts() {
        m_stop = true;
        m_thread.join();
    }
    BusBursts(const BusBursts &) = delete;
    BusBursts &operator=(const BusBursts &) = delete;

    std::atomic<int> bursts{0};

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class CliBusHeld : public CliCase {
protected:
    void SetUp() override {
        CliCase::SetUp();
        board->SetManualClock(false);  // the board counts while the bus is held
    }

    std::unique_ptr<ChildProcess> StartKeepAlive(const std::wstring &options) {
        std::unique_ptr<ChildProcess> keepAlive = StartCli(L"keepalive " + options);
        EXPECT_TRUE(keepAlive->WaitForOutput("keep-alive started", kWaitMs)) << keepAlive->Out() << keepAlive->Err();
        return keepAlive;
    }

    void Stop(ChildProcess &keepAlive) {
        EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
        ASSERT_TRUE(keepAlive.WaitForExit(kWaitMs));
        EXPECT_EQ(0u, keepAlive.ExitCode()) << keepAlive.Err();
    }
};

TEST_F(CliBusHeld, BurstsJustUnderASecondNeitherStarveAnAcceptedPlanNorGoUnsaid) {
    // Accepted before, and reset by such bursts: a round waits for the bus
    // up to five times before its refresh.
    const Finished refused = Cli(L"keepalive --timeout 3 --interval 1");
    EXPECT_EQ(2u, refused.exitCode);
    EXPECT_NE(std::string::npos, refused.err.find("each of which may wait up to 1 s for the ISA bus")) << refused.err;

    std::unique_ptr<ChildProcess> keepAlive = StartKeepAlive(L"--timeout 7 --interval 1 --disable-on-exit");
    {
        BusBursts bursts(950);
        // A wait for a 950 ms burst reads 0.9 s or, on a busy machine, 1.0 s: each wait ends at 1 s.
        ASSERT_TRUE(WaitUntil(
            [&] {
                const std::string err = keepAlive->Err();
                return err.find("the ISA bus was held by another program for 0.") != std::string::npos ||
                       err.find("the ISA bus was held by another program for 1.0 s") != std::string::npos;
            },
            kWaitMs))
            << keepAlive->Err();
        Sleep(8000);  // longer than the timeout
        EXPECT_GE(bursts.bursts, 8);
    }
    EXPECT_EQ(0u, board->GetCounters().resets);
    EXPECT_TRUE(keepAlive->Running());
    Stop(*keepAlive);
    EXPECT_EQ(1u, Occurrences(keepAlive->Err(), "the ISA bus was held by another program")) << keepAlive->Err();
    EXPECT_EQ(0u, Occurrences(keepAlive->Err(), "refresh failed")) << keepAlive->Err();
}

TEST_F(CliBusHeld, ABusHeldForGoodIsWrittenPastWithoutTheLockAndSaid) {
    std::unique_ptr<ChildProcess> keepAlive = StartKeepAlive(L"--timeout 8 --interval 1 --disable-on-exit");
    const uint32_t pid = keepAlive->Id();
    HANDLE bus = CreateMutexW(nullptr, FALSE, kBusName);
    ASSERT_TRUE(bus);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(bus, kWaitMs));
    const size_t from = board->Trace().size();  // no library sequence runs while the test holds the bus
    const DWORD heldAt = GetTickCount();
    const bool said = WaitUntil(
        [&] { return keepAlive->Err().find("without the bus lock") != std::string::npos; }, kWaitMs);
    while (GetTickCount() - heldAt < 9000) Sleep(100);  // longer than the timeout
    const std::vector<Sequence> during = SequencesOf(board->Trace(), pid, from);
    const uint32_t resets = board->GetCounters().resets;
    ReleaseMutex(bus);
    CloseHandle(bus);

    ASSERT_TRUE(said) << keepAlive->Err();
    EXPECT_EQ(0u, resets);
    // Each access of the write, and nothing else: the library's own calls gave up.
    ASSERT_FALSE(during.empty());
    for (const Sequence &sequence : during) EXPECT_EQ(WriteSequence(chip::kCounterRegister, 8), sequence);
    const std::string err = keepAlive->Err();
    EXPECT_EQ(1u, Occurrences(err, "the counter was written once without the bus lock")) << err;
    EXPECT_NE(std::string::npos, err.find("the ISA bus has been held by another program for ")) << err;
    EXPECT_NE(std::string::npos, err.find(" s, through every refresh, and the board would run out")) << err;
    EXPECT_TRUE(keepAlive->Running());
    Stop(*keepAlive);
    EXPECT_EQ(0, board->Register(chip::kWatchdogDevice, chip::kCounterRegister)) << "the stop's write under the lock";
}

}  // namespace
}  // namespace clitest
