// Output handed to a thread of its own, so that a write that blocks (a
// console with a selection held, a pipe nobody reads, a share that hangs)
// never holds up whoever hands it over. The end waits a bounded time for
// what is pending, then leaves a writer still blocked to finish on its own:
// the writer and all it uses are owned together with its thread.
//
// `Pending` is what waits for the writer, kept under its lock:
//   bool Empty() const;  nothing waits
//   Item Take();         the next to write, taken out (only when not empty)
//   void Clear();        dropped: the end came before it was written
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace cli {

template <class Pending, class Item>
class DetachedWriter {
public:
    // Writes one item, on the writer's thread; an empty answer, or why it failed.
    using Write = std::function<std::string(Item &item)>;

    DetachedWriter(Write write, unsigned long finishMs) : m_shared(std::make_shared<Shared>()), m_finishMs(finishMs) {
        m_shared->write = std::move(write);
        std::shared_ptr<Shared> shared = m_shared;
        std::thread([shared] { WriteAll(*shared); }).detach();
    }
    // Waits up to `finishMs` for what is pending to be written. What is left
    // then would reach outputs that may be gone: the writer ends with the
    // item it is writing.
    ~DetachedWriter() {
        std::unique_lock<std::mutex> guard(m_shared->lock);
        WaitIdle(guard, m_finishMs);
        m_shared->pending.Clear();
        m_shared->closing = true;
        m_shared->changed.notify_all();
    }
    DetachedWriter(const DetachedWriter &) = delete;
    DetachedWriter &operator=(const DetachedWriter &) = delete;

    // Runs `hand(pending)` under the lock, never waiting for the writer, and
    // wakes it; the answer of the last write.
    template <class Hand>
    std::string HandOver(Hand hand) {
        std::lock_guard<std::mutex> guard(m_shared->lock);
        hand(m_shared->pending);
        m_shared->changed.notify_all();
        return m_shared->problem;
    }
    // True once everything pending so far was written, false after `timeoutMs`.
    bool Drain(unsigned long timeoutMs) {
        std::unique_lock<std::mutex> guard(m_shared->lock);
        return WaitIdle(guard, timeoutMs);
    }

private:
    struct Shared {
        Write write;
        std::mutex lock;
        std::condition_variable changed;
        Pending pending;
        bool writing = false;  // the writer holds an item it took
        bool closing = false;  // nothing more comes: write what is left, then end
        std::string problem;   // the last write's answer
    };

    static void WriteAll(Shared &shared) {
        std::unique_lock<std::mutex> guard(shared.lock);
        for (;;) {
            shared.changed.wait(guard, [&] { return shared.closing || !shared.pending.Empty(); });
            if (shared.pending.Empty()) return;  // closing, and all written
            Item next = shared.pending.Take();
            shared.writing = true;
            guard.unlock();
            std::string problem = shared.write(next);
            guard.lock();
            shared.problem = std::move(problem);
            shared.writing = false;
            shared.changed.notify_all();
        }
    }

    bool WaitIdle(std::unique_lock<std::mutex> &guard, unsigned long timeoutMs) {
        return m_shared->changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                          [&] { return m_shared->pending.Empty() && !m_shared->writing; });
    }

    std::shared_ptr<Shared> m_shared;
    unsigned long m_finishMs;
};

}  // namespace cli
