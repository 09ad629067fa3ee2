/*
 * Queues event lines under the DetachedWriter's lock while its thread passes them in order to the
 * sink, so that Report does not wait for output.
 */
#include "KeepAlive/Core/EventQueue.h"

#include <deque>

namespace cli {

// The lines waiting for the writer, and how many were dropped since the last one kept.
struct EventQueue::Lines {
    std::deque<Line> lines;
    size_t dropped = 0;

    bool Empty() const { return lines.empty(); }
    Line Take() {
        Line next = std::move(lines.front());
        lines.pop_front();
        return next;
    }
    void Clear() { lines.clear(); }
};

EventQueue::EventQueue(std::shared_ptr<KeepAliveEventSink> writer)
    : m_writer(
          [writer](Line &line) {
              // The captured pointer keeps the sink alive for a blocked thread that outlasts this
              // queue.
              writer->Report(line.first, line.second);
              return std::string();
          },
          kDrainMs) {}

EventQueue::~EventQueue() = default;

void EventQueue::Report(KeepAliveEvent event, const std::string &line) {
    m_writer.HandOver([&](Lines &queued) {
        // The line being written was already taken out, so it does not count towards the limit.
        if (queued.lines.size() >= kMaxQueued) {
            ++queued.dropped;
            return;
        }
        if (queued.dropped) {
            queued.lines.emplace_back(event, "(" + std::to_string(queued.dropped) +
                                                 " lines before this one were dropped while output was blocked) " + line);
            // After 3 drops the next line kept says 3, and counting starts over.
            queued.dropped = 0;
        } else {
            queued.lines.emplace_back(event, line);
        }
    });
}

bool EventQueue::Drain(unsigned long timeoutMs) { return m_writer.Drain(timeoutMs); }

}  // namespace cli
