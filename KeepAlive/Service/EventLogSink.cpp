#include "KeepAlive/Service/EventLogSink.h"

#include <windows.h>

#include "KeepAlive/Service/EventLogMessages.h"
#include "KeepAlive/ServiceTexts/ServiceIdentity.h"
#include "ToolBase/System/WideText.h"

namespace cli {

EventLogSink::EventLogSink() : m_source(RegisterEventSourceW(nullptr, kServiceName)) {}

EventLogSink::~EventLogSink() {
    if (m_source) DeregisterEventSource(m_source);
}

namespace {

void Write(void *source, const EventLogEntryKind &kind, const std::string &line) {
    if (!source) return;
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // The line's own text is the message's one insertion.
    const std::wstring wide = Wide(text);
    const wchar_t *strings[] = {wide.c_str()};
    ReportEventW(source, kind.type, 0, kind.messageId, nullptr, 1, 0, strings, nullptr);
}

}  // namespace

void EventLogSink::Report(KeepAliveEvent event, const std::string &line) {
    Write(m_source, EventLogEntryFor(event), line);
}

void EventLogSink::ReportFailure(const std::string &line) { Write(m_source, ServiceFailureEntry(), line); }

}  // namespace cli
