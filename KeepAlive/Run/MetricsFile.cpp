#include "KeepAlive/Run/MetricsFile.h"

#include <chrono>
#include <optional>
#include <utility>

#include "KeepAlive/Metrics/PrometheusText.h"
#include "ToolBase/System/AtomicReplace.h"
#include "ToolBase/System/WideText.h"

namespace cli {

namespace {

// On the writer's thread alone: the text for each metrics taken, written
// when due.
class Rewriter {
public:
    Rewriter(MetricsWriter write, MetricsClock nowMs, const std::string &version, const std::string &libraryVersion)
        : m_write(std::move(write)), m_nowMs(std::move(nowMs)), m_version(version), m_libraryVersion(libraryVersion) {}

    std::string operator()(MetricsSnapshot &metrics) {
        metrics.version = m_version;
        metrics.libraryVersion = m_libraryVersion;
        const std::string text = PrometheusText(metrics);
        const unsigned long long now = m_nowMs();
        if (!MetricsWriteDue(text, m_written, m_writtenAtMs, now, MetricsFile::kRewriteMs)) return std::string();
        const std::string problem = m_write(text);
        // A failed text is tried again with the next metrics, whatever they say.
        m_written = problem.empty() ? text : std::string();
        m_writtenAtMs = now;
        return problem;
    }

private:
    MetricsWriter m_write;
    MetricsClock m_nowMs;
    std::string m_version;
    std::string m_libraryVersion;
    // What the file holds, when it was written: empty until a write worked.
    std::string m_written;
    unsigned long long m_writtenAtMs = 0;
};

MetricsClock SteadyMs() {
    return [] {
        return static_cast<unsigned long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    };
}

}  // namespace

// The newest metrics not yet taken by the writer: a newer one replaces it.
struct MetricsFile::Newest {
    std::optional<MetricsSnapshot> metrics;

    bool Empty() const { return !metrics; }
    MetricsSnapshot Take() {
        MetricsSnapshot taken = std::move(*metrics);
        metrics.reset();
        return taken;
    }
    void Clear() { metrics.reset(); }
};

bool MetricsWriteDue(const std::string &text, const std::string &written, unsigned long long writtenAtMs,
                     unsigned long long nowMs, unsigned long long rewriteMs) {
    return written.empty() || text != written || nowMs - writtenAtMs >= rewriteMs;
}

MetricsWriter MetricsFile::Replacing(const std::string &path) {
    const std::wstring widePath = Wide(path);
    return [widePath](const std::string &text) {
        return ReplaceFileAtomically(widePath, text, Durability::Unflushed);
    };
}

MetricsFile::MetricsFile(MetricsWriter write, const std::string &version, const std::string &libraryVersion,
                         MetricsClock nowMs)
    : m_writer(Rewriter(std::move(write), nowMs ? std::move(nowMs) : SteadyMs(), version, libraryVersion),
               kFinishMs) {}

MetricsFile::~MetricsFile() = default;

std::string MetricsFile::Publish(const MetricsSnapshot &metrics) {
    return m_writer.HandOver([&](Newest &newest) { newest.metrics = metrics; });
}

}  // namespace cli
