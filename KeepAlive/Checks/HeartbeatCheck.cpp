#include "KeepAlive/Checks/HeartbeatCheck.h"

#include <windows.h>

#include "KeepAlive/Health/HealthCheckTexts.h"
#include "KeepAlive/Plan/KeepAlivePlan.h"
#include "ToolBase/System/WideText.h"

namespace cli {

bool ReadLastWriteStamp(const std::wstring &path, unsigned long long &stamp) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    stamp = (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    return true;
}

HeartbeatCheck::HeartbeatCheck(const std::string &path, unsigned long long largestAgeSeconds, Clock &clock,
                               const StopSignal &stop, StampReader reader, unsigned long answerMs)
    : m_path(path), m_widePath(Wide(path)), m_largestAgeMs(largestAgeSeconds * 1000ull), m_clock(clock),
      m_stop(stop), m_reader(std::move(reader)), m_answerMs(answerMs ? answerMs : kHeartbeatAnswerMs), m_seen(false),
      m_stamp(0), m_changedMs(0) {}

CheckResult HeartbeatCheck::Run() {
    // A read left behind by an earlier round is waited for again, not doubled.
    if (!m_read.Busy()) {
        const std::shared_ptr<Answer> answer = std::make_shared<Answer>();
        const StampReader reader = m_reader;
        const std::wstring path = m_widePath;
        if (!m_read.Start([answer, reader, path] { answer->found = reader(path, answer->stamp); }))
            return Failing(HeartbeatUnreadText(m_path, GetLastError()));
        m_answer = answer;
    }
    switch (m_read.Wait(m_answerMs, m_stop)) {
    case CallEnd::Answered: break;
    case CallEnd::Stopped: return Stopped();
    case CallEnd::TimedOut: return Failing(HeartbeatNoAnswerText(m_path, m_answerMs));
    case CallEnd::NotStarted: return Failing(HeartbeatUnreadText(m_path, GetLastError()));
    case CallEnd::WaitFailed: return Failing(WaitFailedText("heartbeat " + m_path, GetLastError()));
    }
    if (!m_answer->found) {
        m_seen = false;
        return Failing(HeartbeatMissingText(m_path));
    }
    const unsigned long long stamp = m_answer->stamp;
    const unsigned long long now = m_clock.NowMs();
    // Any change counts, forward or back; a file found counts as written now,
    // and the start-up grace covers an application that has not begun yet.
    if (!m_seen || stamp != m_stamp) {
        m_seen = true;
        m_stamp = stamp;
        m_changedMs = now;
    }
    const unsigned long long ageMs = now - m_changedMs;
    if (ageMs > m_largestAgeMs) return Failing(HeartbeatStaleText(m_path, ageMs / 1000, m_largestAgeMs / 1000));
    return Passing();
}

}  // namespace cli
