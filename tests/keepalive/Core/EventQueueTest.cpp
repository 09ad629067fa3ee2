// The event queue between a keep-alive's rounds and its output: rounds go on
// feeding while the output blocks, and every line arrives, in order, once it
// lets go.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FakeSeams.h"
#include "KeepAlive/Core/EventQueue.h"
#include "KeepAlive/Core/KeepAliveCore.h"
#include "KeepAlive/Plan/KeepAliveOptions.h"
#include "Words.h"

namespace {

using cli::KeepAliveEvent;

// Output that hangs (a pipe nobody reads, a share that went away) until let go.
class BlockedOutput : public cli::KeepAliveEventSink {
public:
    void Report(KeepAliveEvent, const std::string &line) override {
        std::unique_lock<std::mutex> guard(m_lock);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(guard, [this] { return m_open; });
        m_lines.push_back(line);
    }
    // Until the writer is inside a write.
    void WaitEntered() {
        std::unique_lock<std::mutex> guard(m_lock);
        m_changed.wait(guard, [this] { return m_entered; });
    }
    void LetGo() {
        std::lock_guard<std::mutex> guard(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lines;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
    bool m_entered = false;
    std::vector<std::string> m_lines;
};

TEST(EventQueue, ReportsNeverWaitForTheOutputAndArriveInOrder) {
    const auto output = std::make_shared<BlockedOutput>();
    {
        cli::EventQueue queue(output);
        for (int i = 0; i < 5; ++i) queue.Report(KeepAliveEvent::CheckFailing, "line " + std::to_string(i));
        EXPECT_FALSE(queue.Drain(50)) << "the output still blocks";
        EXPECT_TRUE(output->Lines().empty());
        output->LetGo();
        EXPECT_TRUE(queue.Drain(10000));
    }
    EXPECT_EQ((std::vector<std::string>{"line 0", "line 1", "line 2", "line 3", "line 4"}), output->Lines());
}

TEST(EventQueue, AFullQueueDropsTheNewestAndTheNextLineKeptSaysHowMany) {
    const auto output = std::make_shared<BlockedOutput>();
    {
        cli::EventQueue queue(output);
        queue.Report(KeepAliveEvent::Started, "first");
        output->WaitEntered();  // the writer holds "first"; the queue itself is empty again
        for (size_t i = 0; i < cli::EventQueue::kMaxQueued + 3; ++i) queue.Report(KeepAliveEvent::CheckFailing, "x");
        output->LetGo();
        ASSERT_TRUE(queue.Drain(10000));
        queue.Report(KeepAliveEvent::Stopped, "last");
    }
    const std::vector<std::string> lines = output->Lines();
    ASSERT_EQ(cli::EventQueue::kMaxQueued + 2, lines.size());
    EXPECT_EQ("(3 lines before this one were dropped while output was blocked) last", lines.back());
}

// A keep-alive whose every line blocks still feeds the board on time.
TEST(EventQueue, RoundsFeedWhileTheOutputBlocks) {
    cli::KeepAlivePlan plan;
    std::string error;
    ASSERT_TRUE(cli::ParseKeepAliveOptions(Words("--timeout 10 --interval 2"), 0, plan, error)) << error;
    fakes::FakeClock clock;
    fakes::FakeBoard board(clock);
    cli::HealthChecker checks;
    // Failing and passing by turns: a line every round.
    checks.Add(std::make_unique<fakes::ScriptedCheck>(clock, "flapping", [](int round) {
        if (round >= 20) return fakes::ScriptedCheck::Answer{cli::CheckVerdict::Stopped, 0};
        return fakes::ScriptedCheck::Answer{round % 2 ? cli::CheckVerdict::Failing : cli::CheckVerdict::Passing, 0};
    }));
    fakes::LastRecord owner;
    fakes::MemoryRecords records(clock);
    const auto output = std::make_shared<BlockedOutput>();
    {
        cli::EventQueue queue(output);
        cli::KeepAliveOwner self = {};
        cli::KeepAliveCore core(plan, cli::KeepAliveSeams{board, clock, checks, queue, owner, records}, self);
        ASSERT_EQ(WDT_SUCCESS, core.Arm());
        core.Run();
        EXPECT_EQ(11u, board.Writes().size()) << "the arming and every passing round, none held up";
        EXPECT_FALSE(board.ResetBy(clock.NowMs()));
        output->LetGo();
    }
    EXPECT_EQ(20u, output->Lines().size()) << "started, then a line for each of 19 changes";
}

}  // namespace
