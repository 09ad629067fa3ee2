// The health record and the reset history as files in
// %ProgramData%\Tarrow_WDT\, shared by the keep-alive, which writes them, and
// status and history, which only read them. Each write replaces the whole
// file atomically: a temporary file in the same folder, flushed, then moved
// over the old one, so a reset in the middle leaves the old or the new file.
#pragma once

#include <string>

#include "KeepAlive/Core/ResetRecords.h"

namespace cli {

// "C:\ProgramData\Tarrow_WDT\" with its trailing backslash.
std::wstring ResetRecordsFolder();
const wchar_t kHealthRecordFileName[] = L"keepalive-health.txt";
const wchar_t kResetHistoryFileName[] = L"reset-history.txt";

// The whole file, or false when it cannot be read.
bool ReadWholeFile(const std::wstring &path, std::string &content);
// Flushed: on the disk before it replaces the old file, so that a reset right
// after leaves the new one whole; the records need that, metrics written
// again each round do not.
enum class Durability { Flushed, Unflushed };
// Writes `content` to `path` through a temporary file in the same folder;
// an empty answer, or why it failed.
std::string ReplaceFileAtomically(const std::wstring &path, const std::string &content,
                                  Durability durability = Durability::Flushed);
// The local wall clock now.
WallTime WallClockNow();

class ResetRecordFiles : public ResetRecords {
public:
    WallTime Now() override;
    bool ReadHealth(HealthRecord &record) override;
    std::string WriteHealth(const HealthRecord &record) override;
    ResetHistory ReadHistory() override;
    std::string WriteHistory(const ResetHistory &history) override;

private:
    std::string Write(const wchar_t *name, const std::string &content);
};

// For status and history: they only read.
ResetHistory ReadResetHistoryFile();

}  // namespace cli
