#include "KeepAlive/Core/EventQueue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace cli {

// Owned by the queue and its writer thread together: a writer that outlives
// the queue (blocked for good) still has all it uses.
struct EventQueue::Shared {
    std::shared_ptr<KeepAliveEventSink> writer;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::pair<KeepAliveEvent, std::string>> pending;
    size_t dropped = 0;
    bool writing = false;  // the writer holds an event it took
    bool closing = false;  // no more events come: write what is left, then end
};

void EventQueue::WriteAll(const std::shared_ptr<Shared> &shared) {
    std::unique_lock<std::mutex> guard(shared->lock);
    for (;;) {
        shared->changed.wait(guard, [&] { return shared->closing || !shared->pending.empty(); });
        if (shared->pending.empty()) return;  // closing, and all written
        std::pair<KeepAliveEvent, std::string> next = std::move(shared->pending.front());
        shared->pending.pop_front();
        shared->writing = true;
        guard.unlock();
        shared->writer->Report(next.first, next.second);
        guard.lock();
        shared->writing = false;
        shared->changed.notify_all();
    }
}

EventQueue::EventQueue(std::shared_ptr<KeepAliveEventSink> writer) : m_shared(std::make_shared<Shared>()) {
    m_shared->writer = std::move(writer);
    std::shared_ptr<Shared> shared = m_shared;
    std::thread([shared] { WriteAll(shared); }).detach();
}

EventQueue::~EventQueue() {
    // What is still queued after the wait would reach sinks that may be gone:
    // the writer ends with the event it is writing.
    const bool drained = Drain(kDrainMs);
    std::lock_guard<std::mutex> guard(m_shared->lock);
    if (!drained) m_shared->pending.clear();
    m_shared->closing = true;
    m_shared->changed.notify_all();
}

void EventQueue::Report(KeepAliveEvent event, const std::string &line) {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    if (m_shared->pending.size() >= kMaxQueued) {
        ++m_shared->dropped;
        return;
    }
    if (m_shared->dropped) {
        m_shared->pending.emplace_back(event, "(" + std::to_string(m_shared->dropped) +
                                                  " lines before this one were dropped while output was blocked) " + line);
        m_shared->dropped = 0;
    } else {
        m_shared->pending.emplace_back(event, line);
    }
    m_shared->changed.notify_all();
}

bool EventQueue::Drain(unsigned long timeoutMs) {
    std::unique_lock<std::mutex> guard(m_shared->lock);
    return m_shared->changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                      [&] { return m_shared->pending.empty() && !m_shared->writing; });
}

}  // namespace cli
