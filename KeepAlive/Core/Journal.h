// Where the keep-alive keeps its last words and the reset history: files
// under %ProgramData% in the program, memory in a test. Writes answer an
// empty text or why they failed; the core says a failure once and goes on.
#pragma once

#include <string>

#include "KeepAlive/Journal/LastHealth.h"
#include "KeepAlive/Journal/ResetHistory.h"
#include "ToolBase/Texts/WallTime.h"

namespace cli {

// A record that is there but cannot be read is not known, never empty.
enum class RecordRead { Found, Missing, Unknown };

struct HistoryRead {
    RecordRead read = RecordRead::Missing;
    ResetHistory history;  // Found only
    // A copy that could not be parsed and was moved aside; or why the
    // history is not known. Empty otherwise.
    std::string problem;
};

class Journal {
public:
    virtual ~Journal() = default;
    // The wall clock with the local offset now.
    virtual WallTime Now() = 0;
    // When this boot began, in Unix seconds, within a few seconds the same on each call in one boot.
    virtual long long BootTime() = 0;
    virtual RecordRead ReadHealth(LastHealth &record) = 0;
    virtual std::string WriteHealth(const LastHealth &record) = 0;
    virtual HistoryRead ReadHistory() = 0;
    // An empty answer only once the history is on the disk.
    virtual std::string WriteHistory(const ResetHistory &history) = 0;
};

}  // namespace cli
