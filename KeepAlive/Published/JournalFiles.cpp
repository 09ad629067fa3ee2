#include "KeepAlive/Published/JournalFiles.h"

#include <windows.h>

#include <sddl.h>
#include <shlobj.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "KeepAlive/Journal/FolderTrustText.h"
#include "ToolBase/System/FolderJudge.h"
#include "ToolBase/System/AdministratorsFolder.h"
#include "ToolBase/System/AtomicReplace.h"
#include "ToolBase/System/UniqueHandle.h"
#include "ToolBase/System/WallClock.h"
#include "ToolBase/System/WholeFile.h"
#include "ToolBase/System/WideText.h"

namespace cli {

namespace {

std::string SystemError(const char *what, DWORD error) {
    return std::string(what) + " (error " + std::to_string(error) + ")";
}

std::string MakeFolder(const std::wstring &folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, FALSE};
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(AdministratorsFolderDescriptor(), SDDL_REVISION_1,
                                                             &descriptor, nullptr))
        attributes.lpSecurityDescriptor = descriptor;
    const BOOL made = CreateDirectoryW(folder.c_str(), &attributes);
    const DWORD error = GetLastError();
    if (descriptor) LocalFree(descriptor);
    if (!made && error != ERROR_ALREADY_EXISTS) return SystemError(("cannot make " + Utf8(folder)).c_str(), error);
    // Judged after making, so a folder made by someone else in between is
    // judged too. An untrusted one is left as it is: it may hold someone's
    // files, and removing it is the administrator's call.
    const FolderTrust trust = JudgeFolder(folder);
    if (trust == FolderTrust::Trusted) return std::string();
    if (trust == FolderTrust::Missing)
        return SystemError(("cannot make " + Utf8(folder)).c_str(), ERROR_PATH_NOT_FOUND);
    return UntrustedRecordFolderProblem(Utf8(folder), trust);
}

}  // namespace

std::wstring JournalFolder() {
    // From the system, never from %ProgramData%: whoever starts a program
    // sets its variables, and the service, status and history must agree.
    std::wstring folder = L"C:\\ProgramData";
    wchar_t *known = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramData, KF_FLAG_DONT_VERIFY, nullptr, &known)) && known[0])
        folder = known;
    CoTaskMemFree(known);
    if (folder.back() != L'\\') folder += L'\\';
    return folder + L"Tarrow_WDT\\";
}

namespace {

// Files from earlier versions may be larger than kLargestRecord: reasons were not capped then.
const DWORD kLargestReadable = 16 * 1024 * 1024;
// Of the three copies, a write counts once two have it.
const int kCopiesNeeded = 2;

struct Copy {
    std::wstring path;
    FileRead read = FileRead::Missing;
    bool valid = false;
    unsigned long long sequence = 0;
    std::string text;
};

// Each copy as read; with no copy there at all, the single file of earlier versions in their place.
template <size_t N>
std::vector<Copy> ReadCopies(const std::wstring &folder, const wchar_t *const (&names)[N], const wchar_t *single,
                             bool (*parse)(const std::string &, unsigned long long &)) {
    std::vector<Copy> copies;
    // What a folder that is not trusted holds counts as no record at all.
    if (JudgeFolder(folder) != FolderTrust::Trusted) return copies;
    bool any = false;
    for (const wchar_t *name : names) {
        Copy copy;
        copy.path = folder + name;
        copy.read = ReadRecordFile(copy.path, copy.text);
        copy.valid = copy.read == FileRead::Read && parse(copy.text, copy.sequence);
        any = any || copy.read != FileRead::Missing;
        copies.push_back(copy);
    }
    if (any) return copies;
    Copy old;
    old.path = folder + single;
    old.read = ReadRecordFile(old.path, old.text);
    old.valid = old.read == FileRead::Read && parse(old.text, old.sequence);
    return {old};
}

// The newest valid copy, or null.
const Copy *Newest(const std::vector<Copy> &copies) {
    const Copy *newest = nullptr;
    for (const Copy &copy : copies)
        if (copy.valid && (!newest || copy.sequence > newest->sequence)) newest = &copy;
    return newest;
}

// Copies that are there but did not read or parse: the newest may be among them.
int Lost(const std::vector<Copy> &copies) {
    int lost = 0;
    for (const Copy &copy : copies) lost += copy.read != FileRead::Missing && !copy.valid;
    return lost;
}

// Known when enough copies read: every write reached kCopiesNeeded of them.
bool Known(const std::vector<Copy> &copies) {
    if (copies.empty()) return true;  // a folder not trusted: no record
    if (copies.size() == 1) return copies[0].read != FileRead::Unreadable;
    return Lost(copies) <= static_cast<int>(copies.size()) - kCopiesNeeded;
}

bool HealthSequence(const std::string &text, unsigned long long &sequence) {
    LastHealth record = {};
    if (!ParseLastHealth(text, record)) return false;
    sequence = record.sequence;
    return true;
}

bool HistorySequence(const std::string &text, unsigned long long &sequence) {
    ResetHistory history;
    if (!ParseResetHistory(text, history)) return false;
    sequence = history.sequence;
    return true;
}

// Writes every copy, the oldest first, so that the newest stays whole until the last.
template <size_t N>
std::string WriteCopies(const std::wstring &folder, const wchar_t *const (&names)[N], const std::string &content,
                        const std::vector<Copy> &known) {
    const std::string problem = MakeFolder(folder);
    if (!problem.empty()) return problem;
    std::vector<std::pair<unsigned long long, std::wstring>> order;
    for (const wchar_t *name : names) {
        unsigned long long rank = 0;  // a copy that is missing or not valid goes first
        for (const Copy &copy : known)
            if (copy.path == folder + name && copy.valid) rank = copy.sequence + 1;
        order.push_back({rank, folder + name});
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    int written = 0;
    std::string first;
    for (const auto &copy : order) {
        const std::string failed = ReplaceFileAtomically(copy.second, content);
        if (failed.empty()) ++written;
        else if (first.empty()) first = failed;
    }
    return written >= kCopiesNeeded ? std::string() : first;
}

unsigned long long NextSequence(const std::vector<Copy> &copies) {
    const Copy *newest = Newest(copies);
    return newest ? newest->sequence + 1 : 1;
}

// The first free name of kBadHistoryName's list, or empty.
std::wstring FreeBadName(const std::wstring &folder) {
    for (int n = 1; n <= 9; ++n) {
        const std::wstring name =
            folder + kBadHistoryName + (n == 1 ? std::wstring() : L"." + std::to_wstring(n)) + L".bad";
        if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND)
            return name;
    }
    return std::wstring();
}

// The history the newest copy gives; a broken copy newer than every whole
// one gives what can be made out of it, its count above all.
HistoryRead HistoryOf(const std::vector<Copy> &copies) {
    HistoryRead result;
    bool found = false;
    bool foundValid = false;
    for (const Copy &copy : copies) {
        ResetHistory history;
        if (copy.read != FileRead::Read ||
            !(copy.valid ? ParseResetHistory(copy.text, history) : SalvageResetHistory(copy.text, history)))
            continue;
        const bool newer = !found || history.sequence > result.history.sequence ||
                           (history.sequence == result.history.sequence && copy.valid && !foundValid);
        if (!newer) continue;
        result.history = history;
        found = true;
        foundValid = copy.valid;
    }
    result.read = !Known(copies) ? RecordRead::Unknown : found ? RecordRead::Found : RecordRead::Missing;
    return result;
}

}  // namespace

FileRead ReadRecordFile(const std::wstring &path, std::string &content) {
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileRead::Missing
                                                                              : FileRead::Unreadable;
    }
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart > kLargestReadable) return FileRead::Unreadable;
    content.assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!content.empty() && (!ReadFile(file.Get(), &content[0], static_cast<DWORD>(content.size()), &read, nullptr) ||
                             read != content.size()))
        return FileRead::Unreadable;
    return FileRead::Read;
}

long long BootTimeNow() { return WallClockNow().unixSeconds - static_cast<long long>(GetTickCount64() / 1000); }

JournalFiles::JournalFiles(std::wstring folder) : m_folder(std::move(folder)) {}

WallTime JournalFiles::Now() { return WallClockNow(); }

long long JournalFiles::BootTime() { return BootTimeNow(); }

RecordRead JournalFiles::ReadHealth(LastHealth &record) {
    const std::vector<Copy> copies = ReadCopies(m_folder, kLastHealthCopies, kLastHealthFileName, HealthSequence);
    const Copy *newest = Newest(copies);
    if (!Known(copies)) return RecordRead::Unknown;
    if (!newest) return Lost(copies) ? RecordRead::Unknown : RecordRead::Missing;
    return ParseLastHealth(newest->text, record) ? RecordRead::Found : RecordRead::Unknown;
}

std::string JournalFiles::WriteHealth(const LastHealth &record) {
    const std::vector<Copy> copies = ReadCopies(m_folder, kLastHealthCopies, kLastHealthFileName, HealthSequence);
    LastHealth numbered = record;
    numbered.sequence = NextSequence(copies);
    return WriteCopies(m_folder, kLastHealthCopies, FormatLastHealth(numbered), copies);
}

HistoryRead JournalFiles::ReadHistory() {
    std::vector<Copy> copies = ReadCopies(m_folder, kResetHistoryCopies, kResetHistoryFileName, HistorySequence);
    HistoryRead result = HistoryOf(copies);
    if (result.read == RecordRead::Unknown) {
        result.problem = "a copy of the reset history cannot be read (another program may hold it open)";
        return result;
    }
    // Out of the way before a write could replace it, and kept for whoever looks into it.
    for (const Copy &copy : copies) {
        if (copy.read != FileRead::Read || copy.valid) continue;
        const std::wstring aside = FreeBadName(m_folder);
        if (aside.empty() || !MoveFileExW(copy.path.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) {
            result.read = RecordRead::Unknown;
            result.problem = SystemError(("cannot move aside " + Utf8(copy.path)).c_str(), GetLastError());
            return result;
        }
        if (!result.problem.empty()) result.problem += "; ";
        result.problem += Utf8(copy.path) + " moved to " + Utf8(aside);
    }
    return result;
}

std::string JournalFiles::WriteHistory(const ResetHistory &history) {
    const std::vector<Copy> copies = ReadCopies(m_folder, kResetHistoryCopies, kResetHistoryFileName, HistorySequence);
    ResetHistory numbered = history;
    numbered.sequence = NextSequence(copies);
    if (numbered.sequence <= history.sequence) numbered.sequence = history.sequence + 1;
    return WriteCopies(m_folder, kResetHistoryCopies, FormatResetHistory(numbered), copies);
}

ResetHistory ReadResetHistoryFile(bool *known, const std::wstring &folder) {
    const HistoryRead read = HistoryOf(ReadCopies(folder, kResetHistoryCopies, kResetHistoryFileName, HistorySequence));
    if (known) *known = read.read != RecordRead::Unknown;
    return read.history;
}

}  // namespace cli
