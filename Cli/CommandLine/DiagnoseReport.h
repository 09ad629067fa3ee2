// What `diagnose` says: one item per thing a protected machine needs, each
// OK, WARN or FAIL, each WARN and FAIL with a one-line hint; as lines or as
// a JSON list. Made from facts that the command gathers; nothing here reads
// the machine.
#pragma once

#include <string>
#include <vector>

#include "KeepAlive/Core/KeepAliveOwner.h"
#include "ToolBase/Texts/FolderTrust.h"

namespace cli {

enum class DiagnoseState { Ok, Warn, Fail };

struct DiagnoseItem {
    std::string item;
    DiagnoseState state;
    std::string detail;
    std::string hint;  // empty for OK
};

struct DiagnoseFacts {
    bool administrator = false;

    std::string providerName;                   // inpoutx64.dll
    bool providerLoaded = false;                // found, with the provider's three entries
    std::string providerPath;                   // where it was loaded from
    std::vector<std::string> providerSearched;  // the folders looked in, in order
    bool driverOpen = false;

    bool busHeld = false;  // another program kept the bus past the one-second wait

    // One configuration sequence: the ID, then device 8's registers, raw.
    bool chipRead = false;
    unsigned chipId = 0;
    unsigned activation = 0;  // 0x30
    unsigned mode = 0;        // 0xF0
    unsigned counter = 0;     // 0xF1
    unsigned status = 0;      // 0xF2
    bool selfTestRecorded = false;  // the last health record is the self-test's

    const KeepAliveOwner *keepAlive = nullptr;  // the running one, or null
    unsigned long long nowTick = 0;             // for its record's age

    bool serviceRegistered = false;
    std::string serviceState;    // "running", "stopped", ...
    std::string serviceOptions;  // the keep-alive options it starts with, as stored
    std::string serviceNameAlone;  // what its checks by image name alone let any user do (NameAloneSummaryText)

    std::string recordFolder;
    FolderTrust recordFolderTrust = FolderTrust::Missing;

    bool eventSourceRegistered = false;

    std::string metricsFile;          // the service's --metrics-file; empty when none
    bool metricsFileFound = false;
    unsigned long long metricsAgeSeconds = 0;
    unsigned long long metricsStaleAfterSeconds = 0;  // older than this: no longer written
};

std::vector<DiagnoseItem> DiagnoseItems(const DiagnoseFacts &facts);
// "OK    item           detail", and "      hint: ..." below each WARN and FAIL.
std::string DiagnoseLines(const std::vector<DiagnoseItem> &items);
// [{"item":"...","state":"OK"|"WARN"|"FAIL","detail":"...","hint":"..."|null},...]
std::string DiagnoseJson(const std::vector<DiagnoseItem> &items);
bool DiagnoseFailed(const std::vector<DiagnoseItem> &items);
// A metrics file written each round is stale after this: two intervals and some slack.
unsigned long long MetricsStaleAfterSeconds(unsigned long intervalSeconds);

}  // namespace cli
