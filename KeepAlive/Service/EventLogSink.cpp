/*
 * Writes event lines to the Windows event log through one source handle, held from construction to
 * destruction. Report and ReportFailure pick the entry kind and share Write. Failures do not reach
 * the caller of Write: the first is kept until TakeFirstFailure hands it over.
 */
#include "KeepAlive/Service/EventLogSink.h"

#include <windows.h>

#include "KeepAlive/Core/KeepAliveTexts.h"
#include "KeepAlive/ServiceTexts/ServiceIdentity.h"
#include "ToolBase/System/WideText.h"

namespace cli {

EventLogSink::EventLogSink() : m_source(RegisterEventSourceW(nullptr, kServiceName)) {
    if (!m_source) {
        m_failed = true;
        m_failure = EventLogNotOpenedText(GetLastError());
    }
}

EventLogSink::~EventLogSink() {
    if (m_source) DeregisterEventSource(m_source);
}

void EventLogSink::Write(const EventLogEntryKind &kind, const std::string &line) {
    if (!m_source) return;
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // The line's own text is the message's one insertion.
    const std::wstring wide = Wide(text);
    const wchar_t *strings[] = {wide.c_str()};
    // m_failed stays set after the text is taken, so later refusals are dropped and a failing log
    // is reported once.
    if (ReportEventW(m_source, kind.type, 0, kind.messageId, nullptr, 1, 0, strings, nullptr) || m_failed) return;
    m_failed = true;
    m_failure = EventLogRefusedText(GetLastError());
}

void EventLogSink::Report(KeepAliveEvent event, const std::string &line) { Write(EventLogEntryFor(event), line); }

void EventLogSink::ReportFailure(const std::string &line) { Write(ServiceFailureEntry(), line); }

bool EventLogSink::TakeFirstFailure(std::string &why) {
    if (m_failure.empty()) return false;
    why.swap(m_failure);
    m_failure.clear();
    return true;
}

}  // namespace cli
