// The keep-alive's --metrics-file: Prometheus text that windows_exporter's
// textfile collector reads, replaced whole each time. A thread of its own
// writes it, so that a folder on a share that hangs delays only the file,
// never a refresh; a round hands over its metrics and the writer takes only
// the newest.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "KeepAlive/Core/MetricsSink.h"

namespace cli {

// Writes one text whole; an empty answer, or why it failed.
using MetricsWriter = std::function<std::string(const std::string &text)>;

class MetricsFile : public MetricsSink {
public:
    // The versions go into every text written.
    MetricsFile(MetricsWriter write, const std::string &version, const std::string &libraryVersion);
    // `path` in UTF-8, replaced atomically: LF line ends, UTF-8 without a BOM.
    static MetricsWriter Replacing(const std::string &path);
    // Waits up to kFinishMs for the last metrics to be written; a writer
    // still blocked then is left to finish on its own.
    ~MetricsFile() override;
    MetricsFile(const MetricsFile &) = delete;
    MetricsFile &operator=(const MetricsFile &) = delete;

    std::string Publish(const MetricsSnapshot &metrics) override;

    static const unsigned long kFinishMs = 2000;

private:
    struct Shared;
    static void WriteNewest(const std::shared_ptr<Shared> &shared);

    std::shared_ptr<Shared> m_shared;
};

}  // namespace cli
