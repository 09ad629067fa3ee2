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
