// The keep-alive as a Windows service, driven as an administrator would:
// the tool installs and removes it, the service manager starts and stops it,
// and the simulated board (in manual time) shows what it wrote. The service
// process does not inherit this test's environment: it finds the case's
// board through the state-path file beside the provider.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliCase.h"
#include "Narrow.h"
#include "Occurrences.h"
#include "PortTrace.h"
#include "ProcessesByName.h"
#include "Unelevated.h"
#include "WaitUntil.h"
#include "WindowApplication.h"

namespace clitest {
namespace {

using namespace testsupport;

const wchar_t kService[] = L"Tarrow_WDT_KeepAlive";
const wchar_t kServiceKey[] = L"SYSTEM\\CurrentControlSet\\Services\\Tarrow_WDT_KeepAlive";
const wchar_t kSourceKey[] = L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Tarrow_WDT_KeepAlive";

struct ServiceState {
    bool exists;
    SERVICE_STATUS_PROCESS status;
};

ServiceState QueryService() {
    ServiceState state = {};
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager) return state;
    SC_HANDLE service = OpenServiceW(manager, kService, SERVICE_QUERY_STATUS);
    if (service) {
        DWORD needed = 0;
        state.exists = QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE *>(&state.status),
                                            sizeof(state.status), &needed) != FALSE;
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return state;
}

// Waits until the service is in `wanted`; the last state seen either way.
ServiceState WaitForService(DWORD wanted) {
    ServiceState state = {};
    WaitUntil(
        [&] {
            state = QueryService();
            return !state.exists || state.status.dwCurrentState == wanted;
        },
        kWaitMs);
    return state;
}

void WaitForProcessExit(DWORD processId) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (!process) return;
    WaitForSingleObject(process, kWaitMs);
    CloseHandle(process);
}

// Through the service manager alone, so that a case whose tool failed
// still leaves nothing installed for the next.
void ForceRemoveService() {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager) return;
    SC_HANDLE service = OpenServiceW(manager, kService, SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE);
    if (service) {
        const DWORD processId = QueryService().status.dwProcessId;
        SERVICE_STATUS ignored;
        ControlService(service, SERVICE_CONTROL_STOP, &ignored);
        WaitForService(SERVICE_STOPPED);
        if (processId) WaitForProcessExit(processId);
        DeleteService(service);
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kSourceKey);
}

bool KeyExists(const wchar_t *path) {
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

std::wstring ReadString(const wchar_t *path, const wchar_t *name) {
    wchar_t value[2048] = {};
    DWORD bytes = sizeof(value) - sizeof(wchar_t);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, path, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr,
                     value, &bytes) != ERROR_SUCCESS)
        return L"(missing)";
    return value;
}

DWORD ReadNumber(const wchar_t *path, const wchar_t *name) {
    DWORD value = 0xFFFFFFFF, bytes = sizeof(value);
    RegGetValueW(HKEY_LOCAL_MACHINE, path, name, RRF_RT_REG_DWORD, nullptr, &value, &bytes);
    return value;
}

size_t ServicesManagers() {
    size_t count = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {sizeof(entry)};
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (lstrcmpiW(entry.szExeFile, L"services.exe") == 0) ++count;
    CloseHandle(snapshot);
    return count;
}

class CliService : public CliCase {
protected:
    void SetUp() override {
        CliCase::SetUp();
        ASSERT_EQ(1u, ServicesManagers()) << "this Wine prefix runs more than one services.exe, and no service "
                                             "can start in it: end its wineserver (wineserver -k) and run again";
        ForceRemoveService();
        WritePathFile();
    }
    void TearDown() override {
        ForceRemoveService();
        CliCase::TearDown();
    }

    void WritePathFile() {
        char path[MAX_PATH * 4];
        const int length = WideCharToMultiByte(CP_UTF8, 0, folder->StatePath().c_str(), -1, path, sizeof(path),
                                               nullptr, nullptr);
        HANDLE file = CreateFileW(folder->File(simboard::kStatePathFileName).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        WriteFile(file, path, static_cast<DWORD>(length - 1), &written, nullptr);
        CloseHandle(file);
    }

    std::wstring Program() const { return folder->File(kCliFileName); }
    // With a blank, so the stored command line must quote it.
    std::wstring LogPath() const { return folder->File(L"keep alive.log"); }

    // Installs with `options`; returns the running service's process id.
    // `expectedLine` is what the tool says first, after the service's name.
    DWORD Install(const std::wstring &options, const char *expectedLine = "installed and started") {
        const Finished install = Cli(L"service install " + options);
        EXPECT_EQ(0u, install.exitCode) << install.err;
        EXPECT_EQ(0u, install.out.find(std::string("service Tarrow_WDT_KeepAlive ") + expectedLine + "\n"))
            << install.out;
        const ServiceState state = WaitForService(SERVICE_RUNNING);
        EXPECT_TRUE(state.exists);
        EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), state.status.dwCurrentState);
        return state.status.dwProcessId;
    }

    std::vector<uint8_t> CounterWrites(uint32_t process) {
        return RegisterWrites(board->Trace(), kCounterRegister, process);
    }
    size_t SequencesBy(uint32_t process) { return SequencesOf(board->Trace(), process).size(); }

    // Waits until `count()` exceeds `seen`; returns the last value.
    template <typename Count> size_t WaitForMore(Count count, size_t seen) {
        size_t now = 0;
        WaitUntil(
            [&] {
                now = count();
                return now > seen;
            },
            kWaitMs);
        return now;
    }

    std::string Log() const {
        HANDLE file = CreateFileW(LogPath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return std::string();
        std::string text(65536, '\0');
        DWORD read = 0;
        ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &read, nullptr);
        CloseHandle(file);
        text.resize(read);
        return text;
    }
    bool WaitForLog(const std::string &text) {
        return WaitUntil([&] { return Log().find(text) != std::string::npos; }, kWaitMs);
    }
};

// A reset to notice: the service records it where status and history,
// started from a console with an environment of their own, read it.
TEST_F(CliService, InstallRegistersStartsAndFeedsTheBoard) {
    ForgetRecords();
    SetWatchdog(kStatusRegister, Watchdog(kStatusRegister) | kTimeoutBit);
    const DWORD pid = Install(L"--timeout 7 --interval 1 --log \"" + LogPath() + L"\"");

    EXPECT_EQ(L"\"" + Program() + L"\" service run --timeout 7 --interval 1 --log \"" + LogPath() + L"\"",
              ReadString(kServiceKey, L"ImagePath"));
    EXPECT_EQ(static_cast<DWORD>(SERVICE_AUTO_START), ReadNumber(kServiceKey, L"Start"));
    EXPECT_EQ(L"LocalSystem", ReadString(kServiceKey, L"ObjectName"));
    EXPECT_EQ(L"Tarrow watchdog keep-alive", ReadString(kServiceKey, L"DisplayName"));
    EXPECT_NE(std::wstring::npos, ReadString(kServiceKey, L"Description").find(L"watchdog"));
    EXPECT_EQ(Program(), ReadString(kSourceKey, L"EventMessageFile"));
    EXPECT_EQ(7u, ReadNumber(kSourceKey, L"TypesSupported"));

    const ServiceState state = QueryService();
    EXPECT_EQ(static_cast<DWORD>(SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_PRESHUTDOWN), state.status.dwControlsAccepted);

    // Armed (unit, counter, Active), then refreshed every second.
    EXPECT_GE(WaitForMore([&] { return CounterWrites(pid).size(); }, 2), 3u);
    for (uint8_t value : CounterWrites(pid)) EXPECT_EQ(7, value);
    EXPECT_EQ(kActiveBit, Watchdog(kActiveRegister) & kActiveBit);
    EXPECT_EQ(0, Watchdog(kModeRegister) & kMinuteBit) << "seconds";
    EXPECT_TRUE(WaitForLog("keep-alive service started (process " + std::to_string(pid) + ")")) << Log();
    EXPECT_TRUE(WaitForLog("the previous restart was caused by the watchdog")) << Log();
    // Whatever %ProgramData% says to the console that asks.
    wchar_t programData[MAX_PATH] = L"";
    GetEnvironmentVariableW(L"ProgramData", programData, MAX_PATH);
    SetEnvironmentVariableW(L"ProgramData", folder->Path().c_str());
    const Finished history = Cli(L"history --json");
    SetEnvironmentVariableW(L"ProgramData", programData);
    EXPECT_EQ(0u, history.out.find("{\"total\":1,")) << history.out;
    ForgetRecords();
}

struct StopCase {
    const wchar_t *options;
    const wchar_t *stopCommand;  // the tool's, or the service manager's through sc
    uint8_t counterAfter;
};

// Every clean stop reports the service stopped with status 0, so the failure
// actions (restarts after a crash) leave it stopped; --disable-on-exit alone
// decides whether counter 0 is written.
TEST_F(CliService, StopIsACleanStopReportedAsStopped) {
    const StopCase cases[] = {
        {L"--timeout 7 --interval 1 --disable-on-exit", L"sc stop Tarrow_WDT_KeepAlive", 0},
        {L"--timeout 7 --interval 1", L"keepalive stop", 7},
    };
    for (const StopCase &c : cases) {
        SCOPED_TRACE(Narrow(c.options) + " / " + Narrow(c.stopCommand));
        const DWORD pid = Install(c.options);
        ASSERT_GE(WaitForMore([&] { return CounterWrites(pid).size(); }, 1), 2u);

        const std::wstring command = c.stopCommand;
        const Finished stop = command.compare(0, 3, L"sc ") == 0 ? testsupport::Run(command, folder->Path()) : Cli(command);
        EXPECT_EQ(0u, stop.exitCode) << stop.out << stop.err;
        const ServiceState state = WaitForService(SERVICE_STOPPED);
        ASSERT_EQ(static_cast<DWORD>(SERVICE_STOPPED), state.status.dwCurrentState);
        EXPECT_EQ(static_cast<DWORD>(NO_ERROR), state.status.dwWin32ExitCode);
        WaitForProcessExit(pid);
        EXPECT_EQ(c.counterAfter, CounterWrites(pid).back());
        EXPECT_EQ(c.counterAfter, Watchdog(kCounterRegister));
        // Still installed: a stop is not an uninstall.
        EXPECT_TRUE(KeyExists(kServiceKey));
        ForceRemoveService();
        board->Reset();
        board->SetManualClock(true);
    }
}

// Installing again stores the new options and restarts the service with
// them; a required process that is not running stops the feeding, and the
// board resets once the failure outlasts the time-out.
TEST_F(CliService, InstallAgainReplacesTheOptionsAndAFailingCheckStopsTheFeeding) {
    const DWORD first = Install(L"--timeout 7 --interval 1 --require-process cli_service_tests.exe");
    ASSERT_GE(WaitForMore([&] { return CounterWrites(first).size(); }, 2), 3u) << "the test's own process runs";

    const std::wstring options = L"--timeout 7 --interval 1 --require-process no_such_program.exe --log \"" + LogPath() + L"\"";
    const DWORD second = Install(options, "has the new options and was restarted");
    EXPECT_NE(first, second);
    EXPECT_EQ(L"\"" + Program() + L"\" service run " + options, ReadString(kServiceKey, L"ImagePath"));
    EXPECT_EQ(7, CounterWrites(first).back()) << "the first run's clean stop left the watchdog counting";

    ASSERT_TRUE(WaitForLog("process no_such_program.exe not running")) << Log();
    // Rounds go on (each reads the plan back from the chip) without a refresh.
    const size_t seen = SequencesBy(second);
    ASSERT_GE(WaitForMore([&] { return SequencesBy(second); }, seen + 3), seen + 4);
    EXPECT_EQ(std::vector<uint8_t>{7}, CounterWrites(second)) << "only the arming write";
    board->Advance(6999);
    EXPECT_EQ(0u, board->GetCounters().resets);
    board->Advance(1);
    EXPECT_EQ(1u, board->GetCounters().resets);
}

// The service starts the application again in the session of the user at
// the console, as that user (Wine: WTSQueryUserToken answers for session 1).
TEST_F(CliService, RestartAppStartsAKilledProcessAgainInTheConsoleSession) {
    const wchar_t helper[] = L"cli_check_helper.exe";
    EndProcessesNamed(helper);
    folder->CopyFromBin(helper);
    ChildProcess application(CommandLine(folder->File(helper), L"sleep"), folder->Path());
    ASSERT_TRUE(application.Started());
    ASSERT_EQ(std::wstring::npos, folder->File(helper).find(L' ')) << "named unquoted below";
    const DWORD pid = Install(L"--timeout 8 --interval 1 --require-process cli_check_helper.exe --restart-app \"" +
                              folder->File(helper) + L" sleep\" --log \"" + LogPath() + L"\"");
    ASSERT_GE(WaitForMore([&] { return CounterWrites(pid).size(); }, 1), 2u);
    application.Kill();
    EXPECT_TRUE(WaitForLog("repaired: the checks pass again after attempt 1 of 1")) << Log();
    const std::vector<DWORD> running = ProcessesNamed(helper);
    EXPECT_EQ(1u, running.size());
    EXPECT_EQ(0u, board->GetCounters().resets);
    EndProcessesNamed(helper);
}

TEST_F(CliService, UninstallStopsCleanlyAndRemovesServiceAndEventSource) {
    const DWORD pid = Install(L"--timeout 7 --interval 1 --disable-on-exit");
    ASSERT_TRUE(KeyExists(kSourceKey));

    const Finished uninstall = Cli(L"service uninstall");
    EXPECT_EQ(0u, uninstall.exitCode) << uninstall.err;
    EXPECT_EQ("service Tarrow_WDT_KeepAlive stopped and removed\n", uninstall.out);
    EXPECT_FALSE(QueryService().exists);
    EXPECT_FALSE(KeyExists(kServiceKey));
    EXPECT_FALSE(KeyExists(kSourceKey));
    EXPECT_EQ(0, CounterWrites(pid).back()) << "a clean stop with --disable-on-exit";

    const Finished again = Cli(L"service uninstall");
    EXPECT_EQ(1u, again.exitCode);
    EXPECT_EQ("Tarrow_WDT_Cli: service Tarrow_WDT_KeepAlive is not installed\n", again.err);
}

// What an installer runs before it removes the service: the stop of
// uninstall, the service kept; a service that is not there is nothing to stop.
TEST_F(CliService, StopStopsCleanlyAndKeepsTheService) {
    const DWORD pid = Install(L"--timeout 7 --interval 1 --disable-on-exit");
    const Finished stop = Cli(L"service stop");
    EXPECT_EQ(0u, stop.exitCode) << stop.err;
    EXPECT_EQ("service Tarrow_WDT_KeepAlive stopped, its last write made\n", stop.out);
    EXPECT_EQ(static_cast<DWORD>(SERVICE_STOPPED), QueryService().status.dwCurrentState);
    EXPECT_TRUE(KeyExists(kServiceKey));
    EXPECT_TRUE(KeyExists(kSourceKey));
    EXPECT_EQ(0, CounterWrites(pid).back()) << "a clean stop with --disable-on-exit";

    ForceRemoveService();
    const Finished none = Cli(L"service stop");
    EXPECT_EQ(0u, none.exitCode) << none.err;
    EXPECT_EQ("service Tarrow_WDT_KeepAlive is not installed: nothing to stop\n", none.out);
}

TEST_F(CliService, ConsoleKeepAliveIsRefusedWhileTheServiceRuns) {
    const DWORD pid = Install(L"--timeout 7 --interval 1");
    std::unique_ptr<ChildProcess> console = StartCli(L"keepalive --timeout 7 --interval 1 --disable-on-exit");
    ASSERT_TRUE(console->WaitForExit(kWaitMs));
    EXPECT_EQ(5u, console->ExitCode());
    const std::string err = console->Err();
    EXPECT_NE(std::string::npos, err.find("service")) << err;
    EXPECT_NE(std::string::npos, err.find("process " + std::to_string(pid))) << err;
    EXPECT_EQ(err.size() - 1, err.find('\n')) << "one line: " << err;
    EXPECT_EQ(0u, AccessesBy(board->Trace(), console->Id()));
    EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), QueryService().status.dwCurrentState);
}

TEST_F(CliService, InstallIsRefusedWhileAConsoleKeepAliveRuns) {
    std::unique_ptr<ChildProcess> console = StartCli(L"keepalive --timeout 7 --interval 1");
    ASSERT_TRUE(console->WaitForOutput("keep-alive started", kWaitMs)) << console->Out() << console->Err();

    const Finished install = Cli(L"service install --timeout 7 --interval 1");
    EXPECT_EQ(5u, install.exitCode);
    EXPECT_NE(std::string::npos, install.err.find("process " + std::to_string(console->Id()))) << install.err;
    EXPECT_FALSE(QueryService().exists);
    EXPECT_FALSE(KeyExists(kSourceKey));
    EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
}

// Each is one line on standard error with status 2, and leaves no service,
// no event source and an untouched board.
TEST_F(CliService, BadInputInstallsNothingAndTouchesNoPort) {
    const wchar_t *cases[] = {
        L"service",
        L"service start",
        L"service install",
        L"service install --timeout 0",
        L"service install --timeout 256m",
        L"service install --timeout 3 --interval 3",
        L"service install --timeout 7 --interval 1 --bogus",
        L"service install --timeout 7 --interval 1 --heartbeat-file alive.txt",
        L"service install --timeout 7 --interval 1 --log keepalive.log",
        L"service install --timeout 7 --interval 1 --require-process",
        L"service install --timeout 7 --interval 1 --min-free-memory lots",
        L"service install --timeout 8 --interval 1 --require-process hmi.exe --restart-app hmi.exe",
        L"service install --timeout 8 --interval 1 --require-process hmi.exe --repair-command C:\\fix.cmd "
        L"--repair-maximum 11",
        L"service install --timeout 8 --interval 1 --require-process hmi.exe --repair-command C:\\fix.cmd "
        L"--repair-after 10",
        L"service uninstall now",
        L"service run --timeout x",
    };
    for (const wchar_t *arguments : cases) {
        const Finished run = Cli(arguments);
        EXPECT_EQ(2u, run.exitCode) << Narrow(arguments);
        EXPECT_EQ("", run.out) << Narrow(arguments);
        EXPECT_EQ(0u, run.err.find("Tarrow_WDT_Cli: ")) << run.err;
        EXPECT_EQ(run.err.size() - 1, run.err.find('\n')) << "one line: " << run.err;
        EXPECT_FALSE(QueryService().exists) << Narrow(arguments);
        EXPECT_FALSE(KeyExists(kSourceKey)) << Narrow(arguments);
    }
    EXPECT_EQ(0u, board->GetCounters().traceTotal);
}

TEST_F(CliService, WithoutAdministratorRightsInstallAndUninstallSaySoAndChangeNothing) {
    const struct {
        const wchar_t *arguments;
        const char *command;
    } cases[] = {
        {L"service install --timeout 7 --interval 1", "service install"},
        {L"service uninstall", "service uninstall"},
        {L"service stop", "service stop"},
    };
    for (const auto &c : cases) {
        std::string err;
        const DWORD exitCode = RunUnelevated(CommandLine(Program(), c.arguments), folder->Path(), err, kWaitMs);
        EXPECT_EQ(1u, exitCode) << err;
        EXPECT_EQ(std::string("Tarrow_WDT_Cli: ") + c.command +
                      " needs administrator rights; run it from an elevated command prompt\r\n",
                  err);
        EXPECT_FALSE(QueryService().exists);
        EXPECT_FALSE(KeyExists(kSourceKey));
    }
    EXPECT_EQ(0u, board->GetCounters().traceTotal);
}

// The service takes a pause and a resume as a console keep-alive does:
// through the request page that only administrators may write.
TEST_F(CliService, PauseAndResumeReachTheService) {
    for (const wchar_t *copy : {L".txt", L".a.txt", L".b.txt", L".c.txt"})
        DeleteFileW((RecordsFolder() + L"reset-history" + copy).c_str());
    const DWORD pid = Install(L"--timeout 8 --interval 1 --require-process no_such_program.exe --log \"" +
                              LogPath() + L"\"");
    ASSERT_TRUE(WaitForLog("feeding stopped")) << Log();
    const size_t armed = CounterWrites(pid).size();

    const Finished pause = Cli(L"keepalive pause 1h --reason service");
    EXPECT_EQ(0u, pause.exitCode) << pause.err;
    EXPECT_NE(std::string::npos, pause.out.find(" ('service'): it feeds the watchdog")) << pause.out;
    EXPECT_GE(WaitForMore([&] { return CounterWrites(pid).size(); }, armed + 1), armed + 2) << "fed while paused";
    EXPECT_NE(std::string::npos, Cli(L"status").out.find(", paused until ")) << Cli(L"status").out;

    const Finished resume = Cli(L"keepalive resume");
    EXPECT_EQ(0u, resume.exitCode) << resume.err;
    EXPECT_EQ("keep-alive resumed: failing checks are acted on again\n", resume.out);
    EXPECT_TRUE(WaitForLog("pause ended by keepalive resume")) << Log();
    const size_t fed = CounterWrites(pid).size();
    Sleep(2500);
    EXPECT_EQ(fed, CounterWrites(pid).size()) << "the failing check is acted on again";
}

TEST_F(CliService, RunFromAConsoleSaysItIsForTheServiceManager) {
    const Finished run = Cli(L"service run --timeout 7 --interval 1");
    EXPECT_EQ(1u, run.exitCode);
    EXPECT_EQ("", run.out);
    EXPECT_NE(std::string::npos, run.err.find("entry point the service manager starts")) << run.err;
    EXPECT_EQ(0u, board->GetCounters().traceTotal);
}

}  // namespace
}  // namespace clitest

namespace clitest {
namespace {

// At boot the driver may open late, another program may hold the bus, and
// the log's folder may not be there yet: the service runs, waits for the
// board, says so once, and arms as soon as it can, instead of giving up.
TEST_F(CliService, WaitsForABusyBusAndMakesAMissingLogFolder) {
    const std::wstring log = folder->File(L"not yet\\made\\keep alive.log");
    HANDLE bus = CreateMutexW(nullptr, FALSE, L"Global\\Access_ISABUS.HTP.Method");
    ASSERT_TRUE(bus);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(bus, kWaitMs));

    const Finished install = Cli(L"service install --timeout 7 --interval 1 --log \"" + log + L"\"");
    EXPECT_EQ(0u, install.exitCode) << install.err;
    EXPECT_NE(std::string::npos, install.out.find("runs but waits for the board: the ISA bus stayed busy")) << install.out;
    const ServiceState state = WaitForService(SERVICE_RUNNING);
    ASSERT_EQ(static_cast<DWORD>(SERVICE_RUNNING), state.status.dwCurrentState);
    const DWORD pid = state.status.dwProcessId;
    const Finished status = Cli(L"status");
    EXPECT_EQ(3u, status.exitCode) << "the board is out of reach for status too";
    EXPECT_NE(std::string::npos, status.out.find("Keep-alive : service, process " + std::to_string(pid) +
                                                  ", timeout 7 s, interval 1 s, waiting for the board: the ISA bus"))
        << status.out << status.err;
    EXPECT_TRUE(CounterWrites(pid).empty());

    ReleaseMutex(bus);
    CloseHandle(bus);
    EXPECT_GE(WaitForMore([&] { return CounterWrites(pid).size(); }, 1), 2u) << "armed and fed once the bus is free";
    const auto logText = [&] {
        HANDLE file = CreateFileW(log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
        std::string text(65536, '\0');
        DWORD read = 0;
        if (file != INVALID_HANDLE_VALUE) {
            ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &read, nullptr);
            CloseHandle(file);
        }
        text.resize(read);
        return text;
    };
    EXPECT_TRUE(WaitUntil([&] { return logText().find("keep-alive service started") != std::string::npos; }, kWaitMs))
        << logText();
    const std::string text = logText();
    EXPECT_NE(std::string::npos, text.find("waiting for the board: the ISA bus stayed busy")) << text;
    EXPECT_EQ(text.find("waiting for the board"), text.rfind("waiting for the board")) << "said once";
    EXPECT_NE(std::string::npos, Cli(L"status").out.find("checks passing"));
}

// A board without the chip reads 0xFF: the service waits for a watchdog that
// answers as for a missing driver, says so and shows it in status, and arms
// once the chip is there; the 0xFF it read meanwhile was no reset.
TEST_F(CliService, WaitsForAWatchdogThatAnswersThenArms) {
    board->SetChipPresent(false);
    const Finished install = Cli(L"service install --timeout 7 --interval 1 --log \"" + LogPath() + L"\"");
    EXPECT_EQ(0u, install.exitCode) << install.err;
    EXPECT_NE(std::string::npos, install.out.find("runs but waits for the board: no watchdog answers at 0x2E"))
        << install.out;
    const ServiceState state = WaitForService(SERVICE_RUNNING);
    ASSERT_EQ(static_cast<DWORD>(SERVICE_RUNNING), state.status.dwCurrentState);
    const DWORD pid = state.status.dwProcessId;
    const Finished status = Cli(L"status");
    EXPECT_NE(std::string::npos, status.out.find("waiting for the board: no watchdog answers at 0x2E"))
        << status.out << status.err;

    board->SetChipPresent(true);
    EXPECT_GE(WaitForMore([&] { return CounterWrites(pid).size(); }, 1), 2u) << "armed and fed once the chip answers";
    EXPECT_EQ(7, Watchdog(kCounterRegister));
    EXPECT_TRUE(WaitForLog("keep-alive service started")) << Log();
    const std::string log = Log();
    EXPECT_NE(std::string::npos, log.find("waiting for the board: no watchdog answers at 0x2E")) << log;
    EXPECT_EQ(std::string::npos, log.find("previous restart")) << "no reset recorded: " << log;
    EXPECT_EQ(0, Watchdog(kStatusRegister) & kTimeoutBit);
}

// A check that names its program alone: any user's program of that name
// answers for it. A window check so named is refused for the service (a
// user's hung copy would make it repair or reset the machine); a process
// check is installed, with a warning that gives the path form, and the
// running service says it once in its log, in status and in diagnose.
TEST_F(CliService, AProgramNamedAloneIsRefusedOrWarnedOfAsWhatAnyUserCouldDoWithIt) {
    const Finished window = Cli(L"service check --timeout 90 --responsive-window hmi.exe");
    EXPECT_EQ(2u, window.exitCode) << window.err;
    EXPECT_NE(std::string::npos, window.err.find("--responsive-window hmi.exe: any user's program named hmi.exe could "
                                                 "fail it, and the service would then repair or reset this machine; "
                                                 "give the program's full path"))
        << window.err;
    const Finished byPath = Cli(L"service check --timeout 90 --responsive-window \"C:\\Program Files\\HMI\\hmi.exe\" "
                                L"--require-process \"C:\\Program Files\\HMI\\hmi.exe\"");
    EXPECT_EQ(0u, byPath.exitCode) << byPath.err;
    EXPECT_EQ(std::string::npos, byPath.err.find("warning")) << byPath.err;

    const Finished install = Cli(L"service install --timeout 7 --interval 1 --require-process cli_service_tests.exe "
                                 L"--log \"" + LogPath() + L"\"");
    EXPECT_EQ(0u, install.exitCode) << install.err;
    EXPECT_EQ(1u, Occurrences(install.err, "warning: --require-process cli_service_tests.exe: any user's program "
                                           "named cli_service_tests.exe satisfies it"))
        << install.err;
    const std::string stored = "--require-process cli_service_tests.exe names its program alone: any user's program "
                               "named cli_service_tests.exe satisfies it; install the service again with the "
                               "program's full path";
    ASSERT_TRUE(WaitForLog("keep-alive service started")) << Log();
    EXPECT_EQ(1u, Occurrences(Log(), stored)) << Log();
    const std::string summary = "any user's program of the name can answer for --require-process cli_service_tests.exe";
    EXPECT_NE(std::string::npos, Cli(L"status").out.find("; warning: " + summary)) << Cli(L"status").out;
    const Finished diagnose = Cli(L"diagnose");
    EXPECT_NE(std::string::npos, diagnose.out.find("WARN  service        registered, running, options: ")) << diagnose.out;
    EXPECT_NE(std::string::npos, diagnose.out.find(summary)) << diagnose.out;
}

// diagnose reads the service as registered, with its options, its event
// source and the age of its --metrics-file.
TEST_F(CliService, DiagnoseReadsTheServiceItsEventSourceAndItsMetricsFile) {
    const std::wstring metrics = folder->File(L"tarrow.prom");
    const DWORD pid = Install(L"--timeout 7 --interval 1 --metrics-file \"" + metrics + L"\"");
    ASSERT_TRUE(WaitUntil([&] { return GetFileAttributesW(metrics.c_str()) != INVALID_FILE_ATTRIBUTES; }, kWaitMs));
    const Finished found = Cli(L"diagnose");
    EXPECT_NE(std::string::npos, found.out.find("OK    service        registered, running, options: --timeout 7 "
                                                "--interval 1 --metrics-file"))
        << found.out;
    EXPECT_NE(std::string::npos, found.out.find("OK    event source   registered")) << found.out;
    EXPECT_NE(std::string::npos, found.out.find("OK    metrics file   " + Narrow(metrics) + " written ")) << found.out;
    EXPECT_NE(std::string::npos, found.out.find("service, process " + std::to_string(pid))) << found.out;

    // Stopped: its metrics file ages, and the service is said to be stopped.
    ASSERT_EQ(0u, Cli(L"service stop").exitCode);
    FILETIME old = {};
    SYSTEMTIME longAgo = {2020, 1, 3, 1, 0, 0, 0, 0};
    SystemTimeToFileTime(&longAgo, &old);
    HANDLE file = CreateFileW(metrics.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    SetFileTime(file, nullptr, nullptr, &old);
    CloseHandle(file);
    const Finished stopped = Cli(L"diagnose");
    EXPECT_NE(std::string::npos, stopped.out.find("WARN  service        registered, stopped")) << stopped.out;
    EXPECT_NE(std::string::npos, stopped.out.find(": no longer written each round")) << stopped.out;
}

}  // namespace
}  // namespace clitest

namespace clitest {
namespace {

class CliNamedObjects : public CliService {
protected:
    void SetUp() override {
        CliService::SetUp();
        folder->CopyFromBin(L"name_squatter.exe");
    }
    // A program without rights makes the first `sets` sets of names and holds them.
    std::unique_ptr<UnelevatedProcess> Squat(int sets) {
        const std::wstring ready = folder->File(L"squatter.ready");
        std::unique_ptr<UnelevatedProcess> squatter(new UnelevatedProcess(
            L"\"" + folder->File(L"name_squatter.exe") + L"\" " + std::to_wstring(sets) + L" \"" + ready + L"\" \"" +
                folder->File(L"squatter.signal") + L"\"",
            folder->Path()));
        EXPECT_TRUE(squatter->Started());
        EXPECT_TRUE(WaitUntil([&] { return GetFileAttributesW(ready.c_str()) != INVALID_FILE_ATTRIBUTES; }, kWaitMs))
            << "the squatter did not make the names";
        return squatter;
    }
    // The squatter signals every stop event it made.
    void SignalFromSquatter() {
        const std::wstring signal = folder->File(L"squatter.signal");
        HANDLE file = CreateFileW(signal.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(file);
        WaitUntil([&] { return GetFileAttributesW(signal.c_str()) == INVALID_FILE_ATTRIBUTES; }, kWaitMs);
    }
};

// Names made first by a program without rights neither keep a keep-alive
// from starting nor let that program stop it; and without rights,
// `keepalive stop` changes nothing and says why.
TEST_F(CliNamedObjects, AProgramWithoutRightsCannotBlockImpersonateOrStopTheKeepAlive) {
    std::unique_ptr<UnelevatedProcess> squatter = Squat(1);
    std::unique_ptr<ChildProcess> keepAlive = StartCli(L"keepalive --timeout 7 --interval 1 --disable-on-exit");
    ASSERT_TRUE(keepAlive->WaitForOutput("keep-alive started", kWaitMs)) << keepAlive->Err();
    const uint32_t pid = keepAlive->Id();
    EXPECT_NE(std::string::npos, Cli(L"status").out.find("Keep-alive : console, process " + std::to_string(pid)))
        << "status finds the real keep-alive, not the squatter's record";

    SignalFromSquatter();
    const size_t fed = CounterWrites(pid).size();
    EXPECT_GT(WaitForMore([&] { return CounterWrites(pid).size(); }, fed + 1), fed + 1) << "still feeding";
    EXPECT_TRUE(keepAlive->Running());

    std::string refused;
    const DWORD exitCode = RunUnelevated(L"\"" + Program() + L"\" keepalive stop", folder->Path(), refused, kWaitMs);
    EXPECT_EQ(1u, exitCode) << refused;
    EXPECT_NE(std::string::npos, refused.find("not allowed to stop the running keep-alive")) << refused;
    EXPECT_TRUE(keepAlive->Running());

    const Finished stop = Cli(L"keepalive stop");
    EXPECT_EQ(0u, stop.exitCode) << stop.err;
    ASSERT_TRUE(keepAlive->WaitForExit(kWaitMs));
    EXPECT_EQ(0, Watchdog(kCounterRegister)) << "a clean stop with --disable-on-exit";
}

// With every set of names held, a console keep-alive says who holds them;
// the service runs and feeds all the same, and install says that only the
// service manager can stop it: keepalive stop cannot find it.
TEST_F(CliNamedObjects, EveryNameHeldStopsTheConsoleKeepAliveButNotTheService) {
    std::unique_ptr<UnelevatedProcess> squatter = Squat(8);
    const Finished console = Cli(L"keepalive --timeout 7 --interval 1");
    EXPECT_EQ(1u, console.exitCode) << "exit 5 is for a real keep-alive";
    EXPECT_NE(std::string::npos, console.err.find("a program without administrator rights holds the keep-alive's names"))
        << console.err;

    const DWORD pid = Install(L"--timeout 7 --interval 1 --log \"" + LogPath() + L"\"",
                              "installed and started; stop it with the service manager (another program holds the "
                              "keep-alive's names)");
    EXPECT_GE(WaitForMore([&] { return CounterWrites(pid).size(); }, 2), 3u) << "the service feeds";
    EXPECT_TRUE(WaitForLog("the service feeds the watchdog without them")) << Log();
    EXPECT_EQ(1u, Cli(L"keepalive stop").exitCode);
    EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), QueryService().status.dwCurrentState);
}

// A program without rights holds the keep-alive's record open, so that it
// outlives a crash: the record of a process that ended counts for nothing.
// Status and stop see no keep-alive, and the next one starts.
TEST_F(CliNamedObjects, ARecordHeldOpenPastACrashIsNoKeepAlive) {
    folder->CopyFromBin(L"record_pinner.exe");
    std::unique_ptr<ChildProcess> crashed = StartCli(L"keepalive --timeout 7 --interval 1");
    ASSERT_TRUE(crashed->WaitForOutput("keep-alive started", kWaitMs)) << crashed->Err();
    const std::wstring ready = folder->File(L"pinner.ready");
    UnelevatedProcess pinner(L"\"" + folder->File(L"record_pinner.exe") + L"\" \"" + ready + L"\"", folder->Path());
    ASSERT_TRUE(pinner.Started());
    ASSERT_TRUE(WaitUntil([&] { return GetFileAttributesW(ready.c_str()) != INVALID_FILE_ATTRIBUTES; }, kWaitMs))
        << "the pinner did not open the record";
    crashed->Kill();
    ASSERT_TRUE(crashed->WaitForExit(kWaitMs));

    const Finished status = Cli(L"status");
    EXPECT_NE(std::string::npos, status.out.find("Keep-alive : not running\n")) << status.out;
    const Finished json = Cli(L"status --json");
    EXPECT_NE(std::string::npos, json.out.find("\"keepalive\":null")) << json.out;
    const Finished metrics = Cli(L"status --prometheus");
    EXPECT_NE(std::string::npos, metrics.out.find("\ntarrow_wdt_keepalive_running 0\n")) << metrics.out;
    EXPECT_EQ(std::string::npos, metrics.out.find("tarrow_wdt_keepalive_healthy")) << metrics.out;
    const Finished stop = Cli(L"keepalive stop");
    EXPECT_EQ(1u, stop.exitCode) << stop.out << stop.err;
    EXPECT_NE(std::string::npos, stop.err.find("no keep-alive is running")) << stop.err;

    // The restart after the crash runs, and is the one that status finds.
    std::unique_ptr<ChildProcess> restarted = StartCli(L"keepalive --timeout 7 --interval 1 --disable-on-exit");
    ASSERT_TRUE(restarted->WaitForOutput("keep-alive started", kWaitMs)) << restarted->Err();
    EXPECT_NE(std::string::npos,
              Cli(L"status").out.find("Keep-alive : console, process " + std::to_string(restarted->Id())));
    const Finished stopped = Cli(L"keepalive stop");
    EXPECT_EQ(0u, stopped.exitCode) << stopped.out << stopped.err;
    EXPECT_TRUE(restarted->WaitForExit(kWaitMs));
    EXPECT_EQ(0, Watchdog(kCounterRegister)) << "the restart's stop left the watchdog off";
}

}  // namespace
}  // namespace clitest

namespace clitest {
namespace {

// service uninstall on a bus another program holds past the last write's 10 s
// of tries: it says so, exits 1 and leaves the service, whose failure
// actions start it again to feed the board.
TEST_F(CliService, UninstallWhoseLastWriteFailedSaysSoAndKeepsTheService) {
    const DWORD pid = Install(L"--timeout 20 --interval 5 --disable-on-exit");
    ASSERT_GE(WaitForMore([&] { return CounterWrites(pid).size(); }, 0), 1u);
    HANDLE bus = CreateMutexW(nullptr, FALSE, L"Global\\Access_ISABUS.HTP.Method");
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(bus, kWaitMs));
    const Finished uninstall = Cli(L"service uninstall");
    ReleaseMutex(bus);
    CloseHandle(bus);
    EXPECT_EQ(1u, uninstall.exitCode) << uninstall.out;
    EXPECT_NE(std::string::npos, uninstall.err.find("it may not have written its last counter")) << uninstall.err;
    EXPECT_TRUE(KeyExists(kServiceKey)) << "left installed";
    EXPECT_EQ(20, Watchdog(kCounterRegister)) << "counter 0 was never written";
}

}  // namespace
}  // namespace clitest

namespace clitest {
namespace {

// The tool's processes that the service started: its agents in the user's session.
std::vector<DWORD> AgentsOf(DWORD service) {
    std::vector<DWORD> agents;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {sizeof(entry)};
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == service && lstrcmpiW(entry.szExeFile, kCliFileName) == 0)
            agents.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return agents;
}

// The service cannot see the user's windows itself: it starts the tool as
// its agent in the console session and asks it, with the console's own
// verdicts; an agent that dies is back within a round, and the last one
// ends with the service.
// The program is named by its full path: a user's copy of it elsewhere,
// hung all along, counts for nothing.
TEST_F(CliService, AsksAnAgentInTheUsersSessionAndStartsItAgainWhenItDies) {
    const std::wstring program = PlaceWindowHelper(folder->Path(), L"Service_HMI.exe");
    ASSERT_TRUE(CreateDirectoryW(folder->File(L"fake").c_str(), nullptr));
    WindowApplication impostor(PlaceWindowHelper(folder->File(L"fake\\"), L"Service_HMI.exe"), L"Impostor");
    WindowApplication application(program, L"Line 3");
    ASSERT_TRUE(application.WaitForWindow());
    ASSERT_TRUE(impostor.WaitForWindow());
    ASSERT_TRUE(impostor.Hang());
    // S 2 s and W 2 s: T 10 s leaves room for the round's bus waits.
    const DWORD pid = Install(L"--timeout 10 --interval 2 --window-timeout 2 --responsive-window \"" + program +
                              L"\" --log \"" + LogPath() + L"\"");
    EXPECT_EQ(static_cast<DWORD>(SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_PRESHUTDOWN | SERVICE_ACCEPT_SESSIONCHANGE),
              QueryService().status.dwControlsAccepted);
    std::vector<DWORD> agents;
    ASSERT_TRUE(WaitUntil([&] { return (agents = AgentsOf(pid)).size() == 1; }, kWaitMs)) << Log();
    const size_t armed = CounterWrites(pid).size();
    EXPECT_GE(WaitForMore([&] { return CounterWrites(pid).size(); }, armed + 1), armed + 2) << Log();

    EXPECT_EQ(std::string::npos, Log().find("check failing")) << "the copy's hung window counted\n" << Log();
    ASSERT_TRUE(application.Hang());
    ASSERT_TRUE(WaitForLog("check failing: window 'Line 3' of " + Narrow(program) + " (pid " +
                           std::to_string(application.Id()) + ") has not responded for 2 s"))
        << Log();
    application.Answer();
    ASSERT_TRUE(WaitForLog("all checks pass again")) << Log();

    HANDLE agent = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, agents[0]);
    ASSERT_TRUE(agent);
    TerminateProcess(agent, 1);
    WaitForSingleObject(agent, kWaitMs);
    CloseHandle(agent);
    const ULONGLONG killed = GetTickCount64();
    std::vector<DWORD> next;
    ASSERT_TRUE(WaitUntil([&] { return (next = AgentsOf(pid)).size() == 1 && next[0] != agents[0]; }, kWaitMs));
    EXPECT_LT(GetTickCount64() - killed, 2000u + 2000u + 1000u) << "within a round: S, W and a moment";
    const size_t fed = CounterWrites(pid).size();
    EXPECT_GT(WaitForMore([&] { return CounterWrites(pid).size(); }, fed), fed) << Log();
    EXPECT_EQ(std::string::npos, Log().find("the session agent")) << "the round that found it dead started another";

    HANDLE last = OpenProcess(SYNCHRONIZE, FALSE, next[0]);
    ASSERT_TRUE(last);
    EXPECT_EQ(0u, Cli(L"service uninstall").exitCode);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(last, kWaitMs)) << "the agent outlived the service";
    CloseHandle(last);
}

}  // namespace
}  // namespace clitest
