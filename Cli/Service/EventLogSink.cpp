#include "EventLogSink.h"

#include <windows.h>

#include "EventLogMessages.h"
#include "Service/ServiceIdentity.h"

namespace cli {

EventLogSink::EventLogSink() : m_source(RegisterEventSourceW(nullptr, kServiceName)) {}

EventLogSink::~EventLogSink() {
    if (m_source) DeregisterEventSource(m_source);
}

void EventLogSink::Report(KeepAliveEvent event, const std::string &line) {
    if (!m_source) return;
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // The line's own text is the message's one insertion; it comes from the
    // console's code page, as the tool's output does.
    const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 0) return;
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], length);
    const wchar_t *strings[] = {wide.c_str()};
    const EventLogEntryKind kind = EventLogEntryFor(event);
    ReportEventW(m_source, kind.type, 0, kind.messageId, nullptr, 1, 0, strings, nullptr);
}

}  // namespace cli
