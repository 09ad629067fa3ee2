/*
 * Reads and writes the health record and the reset history as whole files in one folder under
 * ProgramData. Reads pass through ReadRecord, which opens a file only once the folder is judged
 * trusted; writes pass through Write, which makes and judges the folder before it replaces the
 * file. Neither the folder's path nor its judgement is kept between calls, so a folder that
 * changes during a run is noticed at the next read or write.
 */
#include "KeepAlive/Run/ResetRecordFiles.h"

#include <windows.h>

#include <sddl.h>

#include "KeepAlive/Run/RecordFolderTrust.h"
#include "System/AdministratorsFolder.h"
#include "System/AtomicReplace.h"
#include "System/WallClock.h"
#include "System/WholeFile.h"
#include "System/WideText.h"

namespace cli {

namespace {

std::string SystemError(const char *what, DWORD error) {
    return std::string(what) + " (error " + std::to_string(error) + ")";
}

// Empty when the folder exists and is trusted, else the problem as text, which Write hands on
// without touching the file.
std::string MakeFolder(const std::wstring &folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, FALSE};
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(AdministratorsFolderDescriptor(), SDDL_REVISION_1,
                                                             &descriptor, nullptr))
        attributes.lpSecurityDescriptor = descriptor;
    const BOOL made = CreateDirectoryW(folder.c_str(), &attributes);
    // Taken before LocalFree, which may overwrite the thread's last error.
    const DWORD error = GetLastError();
    if (descriptor) LocalFree(descriptor);
    // A folder that already exists is no failure here: the judgement below decides whether it may
    // be used.
    if (!made && error != ERROR_ALREADY_EXISTS) return SystemError(("cannot make " + Utf8(folder)).c_str(), error);
    // Judged after making, so a folder made by someone else in between is
    // judged too. An untrusted one is left as it is: it may hold someone's
    // files, and removing it is the administrator's call.
    const RecordFolderTrust trust = JudgeRecordFolder(folder);
    if (trust == RecordFolderTrust::Trusted) return std::string();
    if (trust == RecordFolderTrust::Missing)
        return SystemError(("cannot make " + Utf8(folder)).c_str(), ERROR_PATH_NOT_FOUND);
    return UntrustedRecordFolderProblem(Utf8(folder), trust);
}

// What a folder that is not trusted holds counts as no record at all.
bool ReadRecord(const wchar_t *name, std::string &content) {
    const std::wstring folder = ResetRecordsFolder();
    return JudgeRecordFolder(folder) == RecordFolderTrust::Trusted && ReadWholeFile(folder + name, content);
}

}  // namespace

std::wstring ResetRecordsFolder() {
    wchar_t data[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"ProgramData", data, MAX_PATH);
    // The length is 0 when the variable is unset, and the size needed when the buffer is too
    // small; both cases fall back to the fixed path. The folder is therefore never empty, which
    // back() on the next line relies on.
    std::wstring folder = length && length < MAX_PATH ? std::wstring(data, length) : std::wstring(L"C:\\ProgramData");
    if (folder.back() != L'\\') folder += L'\\';
    return folder + L"Tarrow_WDT\\";
}

WallTime ResetRecordFiles::Now() { return WallClockNow(); }

bool ResetRecordFiles::ReadHealth(HealthRecord &record) {
    std::string text;
    return ReadRecord(kHealthRecordFileName, text) && ParseHealthRecord(text, record);
}

std::string ResetRecordFiles::WriteHealth(const HealthRecord &record) {
    return Write(kHealthRecordFileName, FormatHealthRecord(record));
}

ResetHistory ResetRecordFiles::ReadHistory() { return ReadResetHistoryFile(); }

std::string ResetRecordFiles::WriteHistory(const ResetHistory &history) {
    return Write(kResetHistoryFileName, FormatResetHistory(history));
}

std::string ResetRecordFiles::Write(const wchar_t *name, const std::string &content) {
    const std::wstring folder = ResetRecordsFolder();
    const std::string problem = MakeFolder(folder);
    return problem.empty() ? ReplaceFileAtomically(folder + name, content) : problem;
}

ResetHistory ReadResetHistoryFile() {
    std::string text;
    // An unreadable file and an untrusted folder look the same to the caller: a history with a
    // total of 0.
    if (!ReadRecord(kResetHistoryFileName, text)) return ResetHistory();
    return ParseResetHistory(text);
}

}  // namespace cli
