#include "KeepAlive/Run/KeepAliveReporter.h"

#include <windows.h>

#include "KeepAlive/Core/KeepAliveTexts.h"
#include "System/ConsoleOutput.h"

namespace cli {

KeepAliveReporter::KeepAliveReporter(const std::string &logFile, KeepAliveEventSink *extraSink)
    : m_logFile(logFile), m_extraSink(extraSink), m_log(nullptr) {}

KeepAliveReporter::~KeepAliveReporter() {
    if (m_log) CloseHandle(m_log);
}

bool KeepAliveReporter::Open(std::string &error) {
    if (m_logFile.empty()) return true;
    // Appending only, so every line lands at the end whoever else writes the
    // file; others may read, rotate or delete it meanwhile.
    HANDLE file = CreateFileA(m_logFile.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot open the log file " + m_logFile + " (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    m_log = file;
    return true;
}

void KeepAliveReporter::Report(KeepAliveEvent event, const std::string &line) {
    bool written = false;
    if (m_log) {
        SYSTEMTIME now;
        GetLocalTime(&now);
        const LogTime time = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
        const std::string text = LogLine(time, line) + "\r\n";
        DWORD done = 0;
        written = WriteFile(m_log, text.data(), static_cast<DWORD>(text.size()), &done, nullptr) && done == text.size();
    }
    // A log that cannot be written loses nothing: the line goes to the console.
    if (!written) {
        if (IsTrouble(event)) WriteError(line);
        else WriteOut(line + "\n");
    }
    if (m_extraSink) m_extraSink->Report(event, line);
}

}  // namespace cli
