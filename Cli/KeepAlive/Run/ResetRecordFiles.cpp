#include "KeepAlive/Run/ResetRecordFiles.h"

#include <windows.h>

#include <sddl.h>

#include "KeepAlive/Run/RecordFolderTrust.h"
#include "System/AdministratorRights.h"
#include "System/UniqueHandle.h"
#include "System/WideText.h"

namespace cli {

namespace {

// Records larger than this are not ours: 50 entries take a few kilobytes.
const DWORD kLargestRecord = 1024 * 1024;

// How long a replace waits out a reader: at most 10 x 20 ms.
const int kReplaceTries = 10;
const DWORD kReplacePauseMs = 20;

// Only SYSTEM and administrators write the folder and what it holds; everyone
// reads. Not inherited from %ProgramData%, where every user may create files.
// Owned by the Administrators group when this process may say so, whatever
// owner its token gives by default, since only such a folder is used.
const wchar_t *FolderDescriptor() {
    return RunsAsAdministrator() ? L"O:BAD:P(A;OICI;GA;;;SY)(A;OICI;GA;;;BA)(A;OICI;GR;;;WD)"
                                 : L"D:P(A;OICI;GA;;;SY)(A;OICI;GA;;;BA)(A;OICI;GR;;;WD)";
}

std::string SystemError(const char *what, DWORD error) {
    return std::string(what) + " (error " + std::to_string(error) + ")";
}

std::string MakeFolder(const std::wstring &folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, FALSE};
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(FolderDescriptor(), SDDL_REVISION_1, &descriptor, nullptr))
        attributes.lpSecurityDescriptor = descriptor;
    const BOOL made = CreateDirectoryW(folder.c_str(), &attributes);
    const DWORD error = GetLastError();
    if (descriptor) LocalFree(descriptor);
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
    std::wstring folder = length && length < MAX_PATH ? std::wstring(data, length) : std::wstring(L"C:\\ProgramData");
    if (folder.back() != L'\\') folder += L'\\';
    return folder + L"Tarrow_WDT\\";
}

bool ReadWholeFile(const std::wstring &path, std::string &content) {
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return false;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart > kLargestRecord) return false;
    content.assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!content.empty() && (!ReadFile(file.Get(), &content[0], static_cast<DWORD>(content.size()), &read, nullptr) ||
                             read != content.size()))
        return false;
    return true;
}

std::string ReplaceFileAtomically(const std::wstring &path, const std::string &content, Durability durability) {
    const bool flushed = durability == Durability::Flushed;
    const std::wstring temporary = path + L".new";
    {
        Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.Valid()) return SystemError(("cannot write " + Utf8(temporary)).c_str(), GetLastError());
        DWORD written = 0;
        if (!WriteFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr) ||
            written != content.size() || (flushed && !FlushFileBuffers(file.Get()))) {
            const DWORD error = GetLastError();
            file.Reset();
            DeleteFileW(temporary.c_str());
            return SystemError(("cannot write " + Utf8(temporary)).c_str(), error);
        }
    }
    // A reader with the old file open (status, a collector's scrape) refuses
    // the replace while it reads: a moment later it is done.
    for (int tries = 1;; ++tries) {
        if (MoveFileExW(temporary.c_str(), path.c_str(),
                        MOVEFILE_REPLACE_EXISTING | (flushed ? MOVEFILE_WRITE_THROUGH : 0)))
            return std::string();
        const DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || tries == kReplaceTries) {
            DeleteFileW(temporary.c_str());
            return SystemError(("cannot replace " + Utf8(path)).c_str(), error);
        }
        Sleep(kReplacePauseMs);
    }
}

WallTime WallClockNow() {
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    const long long unixSeconds = static_cast<long long>(ticks / 10000000ull) - 11644473600ll;
    TIME_ZONE_INFORMATION zone = {};
    const DWORD which = GetTimeZoneInformation(&zone);
    long bias = zone.Bias;  // UTC minus local, in minutes
    if (which == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
    else if (which == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
    return {unixSeconds, static_cast<int>(-bias)};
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
    if (!ReadRecord(kResetHistoryFileName, text)) return ResetHistory();
    return ParseResetHistory(text);
}

}  // namespace cli
