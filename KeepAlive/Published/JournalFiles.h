// The health record and the reset history as files in
// %ProgramData%\Tarrow_WDT\, shared by the keep-alive, which writes them, and
// status and history, which only read them. Each write replaces the whole
// file atomically: a temporary file in the same folder, flushed, then moved
// over the old one, so a reset in the middle leaves the old or the new file.
//
// Each is kept in three copies, all written each time, the oldest first, and
// numbered: the highest number that reads is the newest. Any user may open
// them for reading, and so hold one so that it can be neither replaced nor
// read; a write counts once two copies have it, so one held copy stops
// neither writing nor knowing the newest. A copy that is there but cannot be
// read leaves the newest unknown when a second one is lost too.
#pragma once

#include <string>

#include "KeepAlive/Core/Journal.h"

namespace cli {

// "C:\ProgramData\Tarrow_WDT\" with its trailing backslash: the system's
// ProgramData folder, whatever the environment says.
std::wstring JournalFolder();
const wchar_t kLastHealthFileName[] = L"keepalive-health.txt";
const wchar_t kResetHistoryFileName[] = L"reset-history.txt";
// The copies; the single files above are what earlier versions wrote, read
// while none of the copies exists.
const wchar_t *const kLastHealthCopies[] = {L"keepalive-health.a.txt", L"keepalive-health.b.txt",
                                              L"keepalive-health.c.txt"};
const wchar_t *const kResetHistoryCopies[] = {L"reset-history.a.txt", L"reset-history.b.txt",
                                              L"reset-history.c.txt"};
// Where a history that cannot be parsed goes, never overwritten: the first free of
// reset-history.bad, reset-history.2.bad ... reset-history.9.bad.
const wchar_t kBadHistoryName[] = L"reset-history";

enum class FileRead { Read, Missing, Unreadable };
// Tells a missing file from one that is there but cannot be read (held
// open without sharing, refused, too large); `content` is valid on Read.
FileRead ReadRecordFile(const std::wstring &path, std::string &content);

// When this boot began: the wall clock less the tick count.
long long BootTimeNow();

class JournalFiles : public Journal {
public:
    // `folder` with its trailing backslash; another than JournalFolder() only in tests.
    explicit JournalFiles(std::wstring folder = JournalFolder());
    WallTime Now() override;
    long long BootTime() override;
    RecordRead ReadHealth(LastHealth &record) override;
    std::string WriteHealth(const LastHealth &record) override;
    // Moves a copy that cannot be parsed aside first.
    HistoryRead ReadHistory() override;
    std::string WriteHistory(const ResetHistory &history) override;

private:
    std::wstring m_folder;
};

// For status and history: they only read. An unknown history reads as what
// can be made out of the copies that read; `known` says whether that is all.
ResetHistory ReadResetHistoryFile(bool *known = nullptr, const std::wstring &folder = JournalFolder());

}  // namespace cli
