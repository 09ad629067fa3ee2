// Many threads of one program in the library at once: first use, Release
// racing with operations, sets beside gets. Every case checks the results,
// that the trace holds only whole sequences, and that loads and unloads of
// the provider balance.
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PortTrace.h"
#include "LibraryFixture.h"
#include "Tarrow_WDT.h"

using namespace testsupport;

namespace {

const uint8_t kCounter = 42;  // preset in the counter; Set_Counter writes it back

// One call and the result it must give with the provider present.
struct Call {
    const char *name;
    std::function<int(WdtLibrary &)> run;
    int expected;
    bool touchesPorts;
};

const Call kFirstCalls[] = {
    {"Library_Initial", [](WdtLibrary &w) { return w.Library_Initial(); }, 1, false},
    {"Get_Counter", [](WdtLibrary &w) { return w.Get_Counter(); }, kCounter, true},
    {"Set_Counter", [](WdtLibrary &w) { return w.Set_Counter(kCounter); }, WDT_SUCCESS, true},
    {"Get_Active", [](WdtLibrary &w) { return w.Get_Active(); }, 1, true},
    {"Set_Count_Mode", [](WdtLibrary &w) { return w.Set_Count_Mode(1); }, WDT_SUCCESS, true},
    {"Get_Status", [](WdtLibrary &w) { return w.Get_Status(); }, 0, true},
};
const size_t kFirstCallCount = sizeof(kFirstCalls) / sizeof(kFirstCalls[0]);

// Threads held at a start line until all are there, then let go at once.
class StartLine {
public:
    explicit StartLine(size_t threads) : m_expected(threads) {}
    void Arrive() {
        ++m_arrived;
        while (!m_go) SwitchToThread();
    }
    void Release() {
        while (m_arrived < m_expected) SwitchToThread();
        m_go = true;
    }

private:
    const size_t m_expected;
    std::atomic<size_t> m_arrived{0};
    std::atomic<bool> m_go{false};
};

// Every access of this process in the trace, cut into sequences: the number
// of sequences, or a description of the first access that is not part of a
// whole operation.
std::string CheckWholeSequences(simboard::Board &board, size_t &count) {
    const std::vector<simboard::TraceEntry> trace = board.Trace();
    const std::vector<testsupport::Sequence> sequences = testsupport::SequencesOf(trace, GetCurrentProcessId());
    size_t inSequences = 0;
    for (size_t i = 0; i < sequences.size(); ++i) {
        inSequences += sequences[i].size();
        if (!testsupport::IsWholeOperation(sequences[i]))
            return "sequence " + std::to_string(i) + " of " + std::to_string(sequences.size()) + " is split";
    }
    if (inSequences != trace.size())
        return std::to_string(trace.size() - inSequences) + " accesses outside any sequence";
    count = sequences.size();
    return "";
}

class ThreadSafetyTest : public LibraryTest {
protected:
    void PrepareChip() {
        Prepare();
        SetWatchdog(kActiveRegister, kActiveBit);
        SetWatchdog(kModeRegister, kMinuteBit);
        SetWatchdog(kCounterRegister, kCounter);
        SetWatchdog(kStatusRegister, 0);
        board->ClearTrace();
    }

    void ExpectBalancedAndUnloaded() {
        EXPECT_FALSE(ProviderLoaded()) << "a provider reference leaked";
        const simboard::Counters counters = board->GetCounters();
        EXPECT_EQ(counters.loads, counters.freeLibraryUnloads);
    }
};

}  // namespace

// Concurrent first use, at start-up and after each Release, loads the
// provider exactly once, and the one Release afterwards unloads it.
TEST_F(ThreadSafetyTest, ThreadsRacingIntoTheirFirstCallLoadTheProviderOnce) {
    PrepareChip();
    const size_t kThreads = 8;
    const int kRounds = 300;
    size_t portCalls = 0;
    for (int round = 0; round < kRounds; ++round) {
        StartLine line(kThreads);
        std::vector<int> results(kThreads);
        std::vector<std::thread> threads;
        for (size_t t = 0; t < kThreads; ++t) {
            const Call *call = &kFirstCalls[(t + static_cast<size_t>(round)) % kFirstCallCount];
            portCalls += call->touchesPorts;
            threads.emplace_back([&, t, call] {
                line.Arrive();
                results[t] = call->run(*wdt);
            });
        }
        line.Release();
        for (std::thread &thread : threads) thread.join();

        bool allRight = true;
        for (size_t t = 0; t < kThreads; ++t) {
            const Call &call = kFirstCalls[(t + static_cast<size_t>(round)) % kFirstCallCount];
            EXPECT_EQ(call.expected, results[t]) << call.name << " in round " << round;
            allRight = allRight && results[t] == call.expected;
        }
        const simboard::Counters counters = board->GetCounters();
        EXPECT_EQ(static_cast<uint32_t>(round + 1), counters.loads) << "loaded more than once in round " << round;
        EXPECT_NE(0, wdt->Library_Release()) << "round " << round;
        EXPECT_FALSE(ProviderLoaded()) << "a provider reference leaked in round " << round;
        allRight = allRight && counters.loads == static_cast<uint32_t>(round + 1) && !ProviderLoaded();
        ASSERT_TRUE(allRight) << "stopped after round " << round;
    }
    ExpectBalancedAndUnloaded();
    size_t sequences = 0;
    EXPECT_EQ("", CheckWholeSequences(*board, sequences));
    EXPECT_EQ(portCalls, sequences);
}

// An operation racing with Release either finishes on the provider it began
// with or loads it afresh; it never calls into an unloaded module.
TEST_F(ThreadSafetyTest, ReleaseInALoopBesideOperations) {
    PrepareChip();
    const size_t kOperators = 4;
    const int kCallsEach = 250;
    std::atomic<int> wrongResults{0};
    std::atomic<size_t> operatorsDone{0};
    std::atomic<int> unloads{0};
    std::vector<std::thread> threads;
    for (size_t t = 0; t < kOperators; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCallsEach; ++i) {
                const Call &call = kFirstCalls[1 + (t + static_cast<size_t>(i)) % (kFirstCallCount - 1)];
                if (call.run(*wdt) != call.expected) ++wrongResults;
            }
            ++operatorsDone;
        });
    }
    threads.emplace_back([&] {
        while (operatorsDone < kOperators) {
            if (wdt->Library_Release() != 0) ++unloads;
            SwitchToThread();
        }
    });
    for (std::thread &thread : threads) thread.join();
    wdt->Library_Release();

    EXPECT_EQ(0, wrongResults.load());
    EXPECT_GT(unloads.load(), 1) << "Release never met a loaded provider: nothing raced";
    ExpectBalancedAndUnloaded();
    size_t sequences = 0;
    EXPECT_EQ("", CheckWholeSequences(*board, sequences));
    EXPECT_EQ(kOperators * kCallsEach, sequences);
}

// Sets and gets of the same registers from several threads: every get reads
// its own register whole, so it sees a value that some set wrote.
TEST_F(ThreadSafetyTest, ThreadsMixingSetsAndGets) {
    PrepareChip();
    SetWatchdog(kModeRegister, kUnusedBits);
    const int kValues[] = {10, 20, 30, 40};
    const int kCallsEach = 200;
    std::atomic<int> wrongResults{0};
    std::vector<std::thread> threads;
    for (int value : kValues) {
        threads.emplace_back([&, value] {
            const int unit = value / 10 % 2;
            for (int i = 0; i < kCallsEach; ++i) {
                int result = 0;
                bool right = false;
                switch (i % 4) {
                case 0: right = wdt->Set_Counter(value) == WDT_SUCCESS; break;
                case 1:
                    result = wdt->Get_Counter();
                    right = result == kCounter || (result % 10 == 0 && result >= 10 && result <= 40);
                    break;
                case 2: right = wdt->Set_Count_Mode(unit) == WDT_SUCCESS; break;
                case 3:
                    result = wdt->Get_Count_Mode();
                    right = result == 0 || result == 1;
                    break;
                }
                if (!right) ++wrongResults;
            }
        });
    }
    for (std::thread &thread : threads) thread.join();

    EXPECT_EQ(0, wrongResults.load());
    size_t sequences = 0;
    EXPECT_EQ("", CheckWholeSequences(*board, sequences));
    EXPECT_EQ(sizeof(kValues) / sizeof(kValues[0]) * kCallsEach, sequences);
    // The bits around the unit bit were written back as they were.
    EXPECT_EQ(kUnusedBits, Watchdog(kModeRegister) & AllBut(kMinuteBit));
    EXPECT_EQ(1, wdt->Library_Initial());
    EXPECT_NE(0, wdt->Library_Release());
    ExpectBalancedAndUnloaded();
}
