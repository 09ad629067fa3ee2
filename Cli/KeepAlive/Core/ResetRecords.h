// Where the keep-alive keeps its last words and the reset history: files
// under %ProgramData% in the program, memory in a test. Writes answer an
// empty text or why they failed; the core says a failure once and goes on.
#pragma once

#include <string>

#include "KeepAlive/Record/HealthRecord.h"
#include "KeepAlive/Record/ResetHistory.h"
#include "Texts/WallTime.h"

namespace cli {

class ResetRecords {
public:
    virtual ~ResetRecords() = default;
    // The wall clock with the local offset now.
    virtual WallTime Now() = 0;
    // False when there is no readable record.
    virtual bool ReadHealth(HealthRecord &record) = 0;
    virtual std::string WriteHealth(const HealthRecord &record) = 0;
    // A missing or unreadable history is an empty one.
    virtual ResetHistory ReadHistory() = 0;
    virtual std::string WriteHistory(const ResetHistory &history) = 0;
};

}  // namespace cli
