// Events handed to a writer thread, so that output that blocks (a console
// with a selection held, a standard-output pipe nobody reads, a log on a
// share that hangs) never holds up a round and its refresh.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "KeepAlive/Core/DetachedWriter.h"
#include "KeepAlive/Core/KeepAliveEvents.h"

namespace cli {

class EventQueue : public KeepAliveEventSink {
public:
    // `writer` gets every event in order, on a thread of its own.
    explicit EventQueue(std::shared_ptr<KeepAliveEventSink> writer);
    // Waits up to kDrainMs for what is queued to be written; a writer still
    // blocked then is left to finish on its own.
    ~EventQueue() override;
    EventQueue(const EventQueue &) = delete;
    EventQueue &operator=(const EventQueue &) = delete;

    // Never waits for the writer. Beyond kMaxQueued lines the newest are
    // dropped and counted; the next line kept says how many.
    void Report(KeepAliveEvent event, const std::string &line) override;
    // True once everything queued so far was written, false after `timeoutMs`.
    bool Drain(unsigned long timeoutMs);

    static const unsigned long kDrainMs = 5000;
    static const size_t kMaxQueued = 1000;

private:
    using Line = std::pair<KeepAliveEvent, std::string>;
    struct Lines;

    DetachedWriter<Lines, Line> m_writer;
};

}  // namespace cli
