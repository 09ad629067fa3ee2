// The keep-alive's --metrics-file: Prometheus text that windows_exporter's
// textfile collector reads, replaced whole each time. A thread of its own
// writes it, so that a folder on a share that hangs delays only the file,
// never a refresh; a round hands over its metrics and the writer takes only
// the newest. A text the file already holds is written again only once
// kRewriteMs has passed, so that the file's age still shows a live keep-alive
// while a healthy round, which says the same as the last, costs no write.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "KeepAlive/Core/DetachedWriter.h"
#include "KeepAlive/Core/MetricsSink.h"

namespace cli {

// Writes one text whole; an empty answer, or why it failed.
using MetricsWriter = std::function<std::string(const std::string &text)>;
// A monotonic clock in milliseconds.
using MetricsClock = std::function<unsigned long long()>;

// Whether `text` must be written now: the file does not hold it (`written`
// is empty until a write worked), or holds it since `writtenAtMs` for the
// rewrite period of `rewriteMs` or longer.
bool MetricsWriteDue(const std::string &text, const std::string &written, unsigned long long writtenAtMs,
                     unsigned long long nowMs, unsigned long long rewriteMs);

class MetricsFile : public MetricsSink {
public:
    // The versions go into every text written.
    MetricsFile(MetricsWriter write, const std::string &version, const std::string &libraryVersion,
                MetricsClock nowMs = MetricsClock());
    // `path` in UTF-8, replaced atomically: LF line ends, UTF-8 without a BOM.
    static MetricsWriter Replacing(const std::string &path);
    // Waits up to kFinishMs for the last metrics to be written; a writer
    // still blocked then is left to finish on its own.
    ~MetricsFile() override;
    MetricsFile(const MetricsFile &) = delete;
    MetricsFile &operator=(const MetricsFile &) = delete;

    std::string Publish(const MetricsSnapshot &metrics) override;

    static const unsigned long kFinishMs = 2000;
    static const unsigned long long kRewriteMs = 60000;

private:
    struct Newest;

    DetachedWriter<Newest, MetricsSnapshot> m_writer;
};

}  // namespace cli
