#include "KeepAlive/Run/KeepAliveReporter.h"

#include <windows.h>

#include "KeepAlive/Core/KeepAliveTexts.h"
#include "ToolBase/System/AdministratorsFolder.h"
#include "ToolBase/System/ConsoleOutput.h"
#include "ToolBase/System/FolderJudge.h"
#include "KeepAlive/Checks/CommandTrust.h"
#include "ToolBase/System/PlainFile.h"
#include "ToolBase/System/UniqueHandle.h"
#include "ToolBase/System/WideText.h"

namespace cli {

namespace {

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Appending only, so every line lands at the end whoever else writes the
// file; others may read, rename or delete it meanwhile. A link at its name
// or on the way to it is refused, not written through.
HANDLE OpenForAppending(const std::wstring &path) {
    return OpenPlainFile(path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, kShareAll, OPEN_ALWAYS);
}

// Every missing folder above `path`, from the top; false with the error of the first that cannot be made.
bool MakeFolders(const std::wstring &path, bool asAdministrator, DWORD &error) {
    for (size_t slash = path.find_first_of(L"\\/", 3); slash != std::wstring::npos;
         slash = path.find_first_of(L"\\/", slash + 1)) {
        const std::wstring folder = path.substr(0, slash);
        if (folder.size() <= 2) continue;
        const bool made = asAdministrator ? MakeAdministratorsFolder(folder) : CreateDirectoryW(folder.c_str(), nullptr);
        if (!made) {
            const DWORD why = GetLastError();
            if (why != ERROR_ALREADY_EXISTS && why != ERROR_ACCESS_DENIED) {
                error = why;
                return false;
            }
        }
    }
    return true;
}

LogTime Now() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace

KeepAliveReporter::KeepAliveReporter(const std::string &logFile, unsigned long long logMaxBytes,
                                     KeepAliveEventSink *extraSink)
    : m_logFile(logFile), m_wideLog(Wide(logFile)), m_logMaxBytes(logMaxBytes), m_extraSink(extraSink) {}

LogStart KeepAliveReporter::Open(bool asAdministrator, std::string &problem) {
    if (m_logFile.empty()) return LogStart::Ready;
    const std::wstring folder = FolderHolding(m_wideLog);
    DWORD why = ERROR_PATH_NOT_FOUND;
    if (!folder.empty() && JudgeFolder(folder) == FolderTrust::Missing && !MakeFolders(m_wideLog, asAdministrator, why)) {
        problem = LogNotOpenedText(m_logFile, why);
        return LogStart::CannotOpen;
    }
    // Judged after making, so that a folder someone else made in between is
    // judged too; and before the log is opened, which may make the file.
    if (asAdministrator) {
        problem = FolderUsersCanChange(folder);
        if (!problem.empty()) return LogStart::UsersCanChange;
    }
    Handle file(OpenForAppending(m_wideLog));
    if (!file.Valid()) {
        problem = LogNotOpenedText(m_logFile, GetLastError());
        return LogStart::CannotOpen;
    }
    return LogStart::Ready;
}

KeepAliveReporter::Rotation KeepAliveReporter::MakeRoom(void *file, unsigned long long adding, unsigned long &error,
                                                        unsigned long &truncateError) {
    LARGE_INTEGER size = {};
    if (!m_logMaxBytes || !GetFileSizeEx(file, &size) || size.QuadPart <= 0 ||
        static_cast<unsigned long long>(size.QuadPart) + adding <= m_logMaxBytes)
        return Rotation::NotNeeded;
    // One older file is kept beside it. What is moved is the file open here,
    // through a handle of its own, whatever was put at either name since.
    Handle moving(OpenPlainFile(m_wideLog, DELETE | FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING));
    error = moving.Valid() ? ERROR_FILE_NOT_FOUND : GetLastError();  // not the same file: another took its name
    if (moving.Valid() && SameFile(moving.Get(), file)) {
        if (RenameOpenFile(moving.Get(), m_wideLog + L".1")) return Rotation::Rotated;
        error = GetLastError();
    }
    // A reader holding it open without letting it be renamed: the log starts
    // again from the beginning instead, so it still keeps to its size.
    Handle truncating(OpenPlainFile(m_wideLog, FILE_WRITE_DATA | FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING));
    truncateError = truncating.Valid() ? ERROR_FILE_NOT_FOUND : GetLastError();
    FILE_END_OF_FILE_INFO empty = {};
    if (truncating.Valid() && SameFile(truncating.Get(), file)) {
        truncateError = SetFileInformationByHandle(truncating.Get(), FileEndOfFileInfo, &empty, sizeof empty)
                            ? ERROR_SUCCESS
                            : GetLastError();
    }
    return Rotation::Failed;
}

bool KeepAliveReporter::WriteToLog(const std::string &line) {
    const LogTime time = Now();
    std::string text = LogLine(time, line) + "\r\n";
    Handle file(OpenForAppending(m_wideLog));
    if (!file.Valid()) {
        SayLogStopped(GetLastError());
        return false;
    }
    unsigned long moveError = 0, truncateError = 0;
    const Rotation rotation = MakeRoom(file.Get(), text.size(), moveError, truncateError);
    if (rotation == Rotation::Rotated) {
        // The handle holds FILE.1 now: the line starts a new file.
        file.Reset(OpenForAppending(m_wideLog));
        if (!file.Valid()) {
            SayLogStopped(GetLastError());
            return false;
        }
    }
    const bool sayNotRotated = rotation == Rotation::Failed && !m_rotationFailureSaid;
    const std::string notRotated = sayNotRotated ? LogNotRotatedLine(m_logFile, moveError, truncateError) : "";
    const std::string worksAgain = m_logTakesLines ? "" : LogWorksAgainLine(m_logFile);
    // What is said about the log comes first, in the same write as the line.
    if (!notRotated.empty()) text = LogLine(time, notRotated) + "\r\n" + text;
    if (!worksAgain.empty()) text = LogLine(time, worksAgain) + "\r\n" + text;
    DWORD done = 0;
    if (!WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &done, nullptr) || done != text.size()) {
        SayLogStopped(GetLastError());
        return false;
    }
    if (m_extraSink && !worksAgain.empty()) m_extraSink->Report(KeepAliveEvent::LogWorks, worksAgain);
    if (m_extraSink && !notRotated.empty()) m_extraSink->Report(KeepAliveEvent::LogNotRotated, notRotated);
    m_logTakesLines = true;
    // Said once while it fails; again only after one that worked.
    if (rotation == Rotation::Rotated) m_rotationFailureSaid = false;
    if (sayNotRotated) m_rotationFailureSaid = true;
    return true;
}

void KeepAliveReporter::SayLogStopped(unsigned long error) {
    if (!m_logTakesLines) return;
    m_logTakesLines = false;
    const std::string line = LogStoppedLine(LogNotOpenedText(m_logFile, error), m_extraSink != nullptr);
    if (m_extraSink) m_extraSink->Report(KeepAliveEvent::LogUnavailable, line);
    ToConsole(KeepAliveEvent::LogUnavailable, line);
}

void KeepAliveReporter::ToConsole(KeepAliveEvent event, const std::string &line) {
    if (IsTrouble(event)) WriteError(line);
    else WriteOut(line + "\n");
}

void KeepAliveReporter::Report(KeepAliveEvent event, const std::string &line) {
    // The event log first: it is local and quick, where a log on a share may hang.
    std::string problem;
    bool sinkFailed = false;
    if (m_extraSink) {
        m_extraSink->Report(event, line);
        sinkFailed = m_extraSink->TakeFirstFailure(problem);
    }
    const bool written = !m_logFile.empty() && WriteToLog(line);
    // A log that cannot be written loses nothing: the line goes to the
    // console. So does a start that failed, which the one who started it must see.
    if (!written || event == KeepAliveEvent::StartFailed) ToConsole(event, line);
    if (sinkFailed) SayExtraSinkFailed(problem);
}

void KeepAliveReporter::SayExtraSinkFailed(const std::string &problem) {
    {
        std::lock_guard<std::mutex> guard(m_problemLock);
        m_extraSinkProblem = problem;
    }
    const std::string line = EventLogUnavailableLine(problem, !m_logFile.empty());
    if (m_logFile.empty() || !WriteToLog(line)) ToConsole(KeepAliveEvent::EventLogUnavailable, line);
}

std::string KeepAliveReporter::ExtraSinkProblem() const {
    std::lock_guard<std::mutex> guard(m_problemLock);
    return m_extraSinkProblem;
}

}  // namespace cli
