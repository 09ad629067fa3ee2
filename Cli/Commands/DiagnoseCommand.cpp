/*
 * Collects what can be learned about the port provider, the chip, the installed service, the
 * running keep-alive and its files, then lets DiagnoseItems judge it all at once. Each reader
 * fills in only what it managed to find out; an early return leaves the remaining facts at their
 * defaults, and the next reader still runs. ReadService must come before ReadMetricsFile, because
 * the path and the interval come from the service's stored options. The output and the exit code
 * are both drawn from the same list of items.
 */
#include "Cli/Commands/DiagnoseCommand.h"

#include <windows.h>

#include <shellapi.h>

#include "ChipRegisters.h"
#include "ChipSequence.h"
#include "Cli/CommandLine/DiagnoseReport.h"
#include "IsaBusLock.h"
#include "KeepAlive/Journal/LastHealth.h"
#include "KeepAlive/Plan/KeepAliveOptions.h"
#include "KeepAlive/Published/JournalFiles.h"
#include "KeepAlive/Published/KeepAliveInstance.h"
#include "KeepAlive/Service/EventSourceRegistration.h"
#include "KeepAlive/ServiceTexts/ServiceIdentity.h"
#include "KeepAlive/ServiceTexts/ServiceTexts.h"
#include "PortProvider.h"
#include "Tarrow_WDT.h"
#include "ToolBase/System/AdministratorRights.h"
#include "ToolBase/System/ConsoleOutput.h"
#include "ToolBase/System/FolderJudge.h"
#include "ToolBase/System/UniqueHandle.h"
#include "ToolBase/System/WideText.h"
#include "ToolBase/Texts/ExitCodes.h"

namespace cli {

namespace {

// The provider as the library finds it, and one sequence under the bus lock
// that reads the ID and the watchdog's registers: the status bit is read, never cleared.
void ReadBoard(DiagnoseFacts &facts) {
    facts.providerName = Utf8(ProviderFileName());
    for (int place = 0; place < kProviderPlaces; ++place) {
        wchar_t folder[MAX_PATH * 2];
        // The same library address is given here and to Open below, so the folders listed and the
        // actual search start from the same point.
        const size_t length = ProviderFolder(place, reinterpret_cast<const void *>(&WDT_Set_Counter), folder,
                                             sizeof folder / sizeof folder[0]);
        // A length of 0 means this place yields no folder, and it is left out of the list.
        if (length) facts.providerSearched.push_back(Utf8(std::wstring(folder, length)));
    }
    PortProvider ports;
    facts.driverOpen = ports.Open(reinterpret_cast<const void *>(&WDT_Set_Counter));
    // Asked whether or not Open succeeded, so the report can tell a missing provider from one that
    // loaded without its driver opening.
    facts.providerLoaded = ports.Loaded();
    wchar_t path[MAX_PATH * 2];
    const size_t length = ports.LoadedPath(path, sizeof path / sizeof path[0]);
    if (length) facts.providerPath = Utf8(std::wstring(path, length));
    if (!facts.driverOpen) {
        const IsaBusLock bus;  // the lock alone: no provider to run a sequence with
        // True when the lock could not be had, which is the opposite of what Held says about this
        // object.
        facts.busHeld = !bus.Held();
        ports.Release();
        return;
    }
    {
        // The inner block ends the sequence before Release below, since the sequence works through
        // the ports.
        const ChipSequence sequence(ports);
        facts.busHeld = !sequence.Held();
        if (sequence.Held()) {
            const ConfigSpace &chip = sequence.Chip();
            facts.chipId = chip.ReadId();
            // The four reads that follow depend on this selection, so it must stay ahead of them;
            // the ID is read before it.
            chip.SelectDevice(ChipRegisters::kWatchdogDevice);
            facts.activation = static_cast<unsigned>(chip.Read(ChipRegisters::kActivationRegister) & 0xFF);
            facts.mode = static_cast<unsigned>(chip.Read(ChipRegisters::kModeRegister) & 0xFF);
            facts.counter = static_cast<unsigned>(chip.Read(ChipRegisters::kCounterRegister) & 0xFF);
            facts.status = static_cast<unsigned>(chip.Read(ChipRegisters::kControlStatusRegister) & 0xFF);
            // Set last, so it vouches for the ID and all four registers together.
            facts.chipRead = true;
        }
    }
    ports.Release();
}

const char *ServiceStateWord(DWORD state) {
    switch (state) {
    case SERVICE_RUNNING: return "running";
    case SERVICE_STOPPED: return "stopped";
    case SERVICE_START_PENDING: return "starting";
    case SERVICE_STOP_PENDING: return "stopping";
    case SERVICE_PAUSED: return "paused";
    // Covers the remaining states, pause pending and continue pending.
    default: return "in transition";
    }
}

// The keep-alive options after "service run" in the stored command line.
std::wstring StoredOptions(const std::wstring &commandLine) {
    // The leading space keeps the marker from matching the tail of a longer word.
    const std::wstring marker = L" service run";
    const size_t at = commandLine.find(marker);
    if (at == std::wstring::npos) return std::wstring();
    const size_t from = at + marker.size();
    // The extra 1 skips the blank after the marker: "tool.exe service run a b" gives "a b". The
    // size test keeps substr from throwing when the line ends right at the marker.
    return from < commandLine.size() ? commandLine.substr(from + 1) : std::wstring();
}

// Changes intervalSeconds only when the stored options parse; otherwise the caller's value stands.
void ReadService(DiagnoseFacts &facts, unsigned long &intervalSeconds) {
    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager.Get()) return;
    ServiceHandle service(OpenServiceW(manager.Get(), kServiceName, SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS));
    if (!service.Get()) return;
    // Set as soon as the service opens, so a later failure costs only the details and not the fact
    // that it is registered.
    facts.serviceRegistered = true;
    SERVICE_STATUS status = {};
    facts.serviceState = QueryServiceStatus(service.Get(), &status) ? ServiceStateWord(status.dwCurrentState)
                                                                     : "of unknown state";
    DWORD needed = 0;
    // This call is expected to fail: with no buffer it only reports the size needed, which the
    // second call then uses.
    QueryServiceConfigW(service.Get(), nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : 1);
    auto *config = reinterpret_cast<QUERY_SERVICE_CONFIGW *>(buffer.data());
    // The path points into the buffer, so it is copied into a string while the buffer is alive.
    if (!needed || !QueryServiceConfigW(service.Get(), config, needed, &needed) || !config->lpBinaryPathName) return;
    const std::wstring options = StoredOptions(config->lpBinaryPathName);
    facts.serviceOptions = Utf8(options);
    // Read as the service reads them, for its --metrics-file and interval.
    int count = 0;
    // For an empty string CommandLineToArgvW returns the path of the running program, which would
    // be taken for an option; hence the test.
    LPWSTR *argv = options.empty() ? nullptr : CommandLineToArgvW(options.c_str(), &count);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(Utf8(argv[i]));
    // The array and its strings are one block, freed by one call; args already holds converted
    // copies.
    if (argv) LocalFree(argv);
    KeepAlivePlan plan = {};
    std::string error;
    // The plan is used only after a full parse, so the metrics path and the interval are set
    // together or not at all.
    if (!args.empty() && ParseKeepAliveOptions(args, 0, plan, error)) {
        facts.serviceNameAlone = NameAloneSummaryText(ChecksByNameAlone(plan));
        facts.metricsFile = plan.metricsFile;
        intervalSeconds = plan.intervalSeconds;
    }
}

void ReadMetricsFile(DiagnoseFacts &facts, unsigned long intervalSeconds) {
    if (facts.metricsFile.empty()) return;
    facts.metricsStaleAfterSeconds = MetricsStaleAfterSeconds(intervalSeconds);
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    // The age limit is already noted by now, so a missing file still leaves it for the report.
    if (!GetFileAttributesExW(Wide(facts.metricsFile).c_str(), GetFileExInfoStandard, &data)) return;
    facts.metricsFileFound = true;
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    // A FILETIME is two 32-bit halves; they are joined into 64-bit numbers so they can be
    // subtracted.
    ULARGE_INTEGER written = {}, current = {};
    written.LowPart = data.ftLastWriteTime.dwLowDateTime;
    written.HighPart = data.ftLastWriteTime.dwHighDateTime;
    current.LowPart = now.dwLowDateTime;
    current.HighPart = now.dwHighDateTime;
    // FILETIME counts in units of 100 ns, so a difference of 900000000 is 90 s. A write time in
    // the future gives 0 instead of wrapping.
    facts.metricsAgeSeconds = current.QuadPart > written.QuadPart ? (current.QuadPart - written.QuadPart) / 10000000 : 0;
}

}  // namespace

int RunDiagnose(bool json) {
    DiagnoseFacts facts;
    facts.administrator = RunsAsAdministrator();
    ReadBoard(facts);
    JournalFiles records;
    LastHealth last = {};
    // Both must hold: when no record was found, the zeroed one above must not be taken for a
    // result.
    facts.selfTestRecorded =
        records.ReadHealth(last) == RecordRead::Found && last.health == RecordedHealth::SelfTest;
    KeepAliveOwner owner = {};
    // The facts keep a pointer to this local, so owner must outlive the call to DiagnoseItems.
    if (ReadKeepAliveOwner(owner)) facts.keepAlive = &owner;
    facts.nowTick = GetTickCount64();
    // Remains 0 unless ReadService parses the options; in that case no metrics path is set either,
    // and ReadMetricsFile returns at once.
    unsigned long intervalSeconds = 0;
    ReadService(facts, intervalSeconds);
    const std::wstring folder = JournalFolder();
    facts.recordFolder = Utf8(folder);
    facts.recordFolderTrust = JudgeFolder(folder);
    facts.eventSourceRegistered = KeepAliveEventSourceRegistered();
    ReadMetricsFile(facts, intervalSeconds);

    const std::vector<DiagnoseItem> items = DiagnoseItems(facts);
    WriteOut(json ? DiagnoseJson(items) + "\n" : DiagnoseLines(items));
    // The exit code follows the judged items, in either output format.
    return DiagnoseFailed(items) ? kExitFailure : kExitSuccess;
}

}  // namespace cli
