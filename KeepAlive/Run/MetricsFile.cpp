#include "KeepAlive/Run/MetricsFile.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "KeepAlive/Metrics/PrometheusText.h"
#include "ToolBase/System/AtomicReplace.h"
#include "ToolBase/System/WideText.h"

namespace cli {

// Owned by the file and its writer thread together: a writer that outlives
// the file (blocked for good) still has all it uses.
struct MetricsFile::Shared {
    MetricsWriter write;
    MetricsClock nowMs;
    std::string version;
    std::string libraryVersion;
    std::mutex lock;
    std::condition_variable changed;
    std::optional<MetricsSnapshot> newest;  // not yet taken by the writer
    bool writing = false;
    bool closing = false;
    std::string problem;  // why the last write failed
    // What the file holds, when it was written: empty until a write worked.
    std::string written;
    unsigned long long writtenAtMs = 0;
};

bool MetricsWriteDue(const std::string &text, const std::string &written, unsigned long long writtenAtMs,
                     unsigned long long nowMs, unsigned long long rewriteMs) {
    return written.empty() || text != written || nowMs - writtenAtMs >= rewriteMs;
}

void MetricsFile::WriteNewest(const std::shared_ptr<Shared> &shared) {
    std::unique_lock<std::mutex> guard(shared->lock);
    for (;;) {
        shared->changed.wait(guard, [&] { return shared->closing || shared->newest; });
        if (!shared->newest) return;  // closing, and all written
        MetricsSnapshot metrics = std::move(*shared->newest);
        shared->newest.reset();
        shared->writing = true;
        guard.unlock();
        metrics.version = shared->version;
        metrics.libraryVersion = shared->libraryVersion;
        const std::string text = PrometheusText(metrics);
        const unsigned long long now = shared->nowMs();
        // Only this thread touches what was written.
        const bool due = MetricsWriteDue(text, shared->written, shared->writtenAtMs, now, kRewriteMs);
        const std::string problem = due ? shared->write(text) : std::string();
        if (due) {
            // A failed text is tried again with the next metrics, whatever they say.
            shared->written = problem.empty() ? text : std::string();
            shared->writtenAtMs = now;
        }
        guard.lock();
        shared->problem = problem;
        shared->writing = false;
        shared->changed.notify_all();
    }
}

MetricsWriter MetricsFile::Replacing(const std::string &path) {
    const std::wstring widePath = Wide(path);
    return [widePath](const std::string &text) {
        return ReplaceFileAtomically(widePath, text, Durability::Unflushed);
    };
}

MetricsFile::MetricsFile(MetricsWriter write, const std::string &version, const std::string &libraryVersion,
                         MetricsClock nowMs)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->write = std::move(write);
    m_shared->nowMs = nowMs ? std::move(nowMs) : MetricsClock([] {
        return static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   std::chrono::steady_clock::now().time_since_epoch())
                                                   .count());
    });
    m_shared->version = version;
    m_shared->libraryVersion = libraryVersion;
    std::shared_ptr<Shared> shared = m_shared;
    std::thread([shared] { WriteNewest(shared); }).detach();
}

MetricsFile::~MetricsFile() {
    std::unique_lock<std::mutex> guard(m_shared->lock);
    m_shared->changed.wait_for(guard, std::chrono::milliseconds(kFinishMs),
                               [&] { return !m_shared->newest && !m_shared->writing; });
    m_shared->newest.reset();
    m_shared->closing = true;
    m_shared->changed.notify_all();
}

std::string MetricsFile::Publish(const MetricsSnapshot &metrics) {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    m_shared->newest = metrics;
    m_shared->changed.notify_all();
    return m_shared->problem;
}

}  // namespace cli
