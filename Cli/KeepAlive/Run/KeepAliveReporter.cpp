#include "KeepAlive/Run/KeepAliveReporter.h"

#include <windows.h>

#include "KeepAlive/Core/KeepAliveTexts.h"
#include "System/ConsoleOutput.h"
#include "System/UniqueHandle.h"
#include "System/WideText.h"

namespace cli {

namespace {

// Appending only, so every line lands at the end whoever else writes the
// file; others may read, rename or delete it meanwhile.
HANDLE OpenForAppending(const std::wstring &path) {
    return CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Every missing folder above `path`, from the top; false with the error of the first that cannot be made.
bool MakeFolders(const std::wstring &path, DWORD &error) {
    for (size_t slash = path.find_first_of(L"\\/", 3); slash != std::wstring::npos;
         slash = path.find_first_of(L"\\/", slash + 1)) {
        const std::wstring folder = path.substr(0, slash);
        if (folder.size() > 2 && !CreateDirectoryW(folder.c_str(), nullptr)) {
            const DWORD made = GetLastError();
            if (made != ERROR_ALREADY_EXISTS && made != ERROR_ACCESS_DENIED) {
                error = made;
                return false;
            }
        }
    }
    return true;
}

}  // namespace

KeepAliveReporter::KeepAliveReporter(const std::string &logFile, unsigned long long logMaxBytes,
                                     KeepAliveEventSink *extraSink)
    : m_logFile(logFile), m_wideLog(Wide(logFile)), m_logMaxBytes(logMaxBytes), m_extraSink(extraSink) {}

bool KeepAliveReporter::Open(std::string &error) {
    if (m_logFile.empty()) return true;
    Handle file(OpenForAppending(m_wideLog));
    DWORD why = GetLastError();
    if (!file.Valid() && why == ERROR_PATH_NOT_FOUND && MakeFolders(m_wideLog, why)) {
        file.Reset(OpenForAppending(m_wideLog));
        why = GetLastError();
    }
    if (!file.Valid()) {
        error = "cannot open the log file " + m_logFile + " (Windows error " + std::to_string(why) + ")";
        return false;
    }
    return true;
}

bool KeepAliveReporter::Append(const std::string &text) {
    Handle file(OpenForAppending(m_wideLog));
    if (!file.Valid()) return false;
    LARGE_INTEGER size = {};
    if (m_logMaxBytes && GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0 &&
        static_cast<unsigned long long>(size.QuadPart) + text.size() > m_logMaxBytes) {
        // One older file is kept beside it; the next line starts a new one.
        file.Reset();
        MoveFileExW(m_wideLog.c_str(), (m_wideLog + L".1").c_str(), MOVEFILE_REPLACE_EXISTING);
        file.Reset(OpenForAppending(m_wideLog));
        if (!file.Valid()) return false;
    }
    DWORD done = 0;
    return WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &done, nullptr) && done == text.size();
}

void KeepAliveReporter::Report(KeepAliveEvent event, const std::string &line) {
    // The event log first: it is local and quick, where a log on a share may hang.
    if (m_extraSink) m_extraSink->Report(event, line);
    bool written = false;
    if (!m_logFile.empty()) {
        SYSTEMTIME now;
        GetLocalTime(&now);
        const LogTime time = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
        written = Append(LogLine(time, line) + "\r\n");
    }
    // A log that cannot be written loses nothing: the line goes to the
    // console. So does a start that failed, which the one who started it must see.
    if (!written || event == KeepAliveEvent::StartFailed) {
        if (IsTrouble(event)) WriteError(line);
        else WriteOut(line + "\n");
    }
}

}  // namespace cli
