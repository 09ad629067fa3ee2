// The record folder made first by a program without administrator rights,
// holding a forged reset history: the keep-alive feeds as always, says once
// that it does not use the folder, and writes nothing into it; status and
// history show none of the forged resets. (Under Wine every file belongs to
// the user it runs as, so the folder here is told apart by the change
// rights it grants everyone, not by its owner.)
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "AdministratorsOnlyFolder.h"
#include "CliCase.h"
#include "Occurrences.h"
#include "FileText.h"
#include "LetEveryoneChange.h"
#include "KeepAlive/Journal/ResetHistory.h"
#include "Narrow.h"
#include "PortTrace.h"
#include "Unelevated.h"
#include "WaitUntil.h"

namespace clitest {
namespace {

using namespace testsupport;

const char kForgedReason[] = "forged by a user without administrator rights";
const char kUnavailable[] = "cannot keep the health record and reset history: ";

std::set<std::wstring> FilesIn(const std::wstring &folder) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.insert(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

class CliRecordFolder : public CliCase {
protected:
    void SetUp() override {
        CliCase::SetUp();
        if (HasFatalFailure()) return;
        folder->CopyFromBin(L"record_folder_squatter.exe");
        records = RecordsFolder();
        RemoveRecords();
        ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(records.c_str())) << "the machine's records stay";
    }
    void TearDown() override {
        RemoveRecords();  // the next case finds no folder, and the keep-alive makes its own
        CliCase::TearDown();
    }

    void RemoveRecords() {
        for (const std::wstring &name : FilesIn(records)) DeleteFileW((records + name).c_str());
        RemoveDirectoryW(records.c_str());
    }

    std::vector<uint8_t> CounterWrites(uint32_t process) {
        return RegisterWrites(board->Trace(), kCounterRegister, process);
    }

    std::wstring records;
};

TEST_F(CliRecordFolder, AFolderMadeFirstByAUserIsNotUsedAndItsForgedHistoryNotShown) {
    cli::ResetHistory forged;
    forged.total = 7;
    forged.first = {1767225600, 0};
    forged.entries.push_back({{1767229200, 0}, kForgedReason});
    const std::string forgedText = cli::FormatResetHistory(forged);
    const std::wstring source = folder->File(L"forged.txt");
    {
        HANDLE file = CreateFileW(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        WriteFile(file, forgedText.data(), static_cast<DWORD>(forgedText.size()), &written, nullptr);
        CloseHandle(file);
    }
    ASSERT_EQ(0u, RunUnelevated(L"\"" + folder->File(L"record_folder_squatter.exe") + L"\" \"" +
                                    records.substr(0, records.size() - 1) + L"\" \"" + source + L"\"",
                                folder->Path()))
        << "the user without rights made the folder first";
    ASSERT_EQ(forgedText, ReadFileText(records + L"reset-history.txt"));

    // A reset to notice: the start reads the history and writes it, and its health record.
    SetWatchdog(kStatusRegister, Watchdog(kStatusRegister) | kTimeoutBit);
    const std::wstring log = folder->File(L"keepalive.log");
    std::unique_ptr<ChildProcess> keepAlive =
        StartCli(L"keepalive --timeout 7 --interval 1 --disable-on-exit --log \"" + log + L"\"");
    ASSERT_TRUE(WaitUntil([&] { return ReadFileText(log).find("keep-alive started") != std::string::npos; }, kWaitMs))
        << ReadFileText(log) << keepAlive->Err();
    const uint32_t pid = keepAlive->Id();
    EXPECT_TRUE(WaitUntil([&] { return CounterWrites(pid).size() >= 4; }, kWaitMs)) << "feeds as always";

    const std::string said = std::string(kUnavailable) + Narrow(records) +
                             " was not made by administrators: not used; remove it";
    EXPECT_EQ(1u, Occurrences(ReadFileText(log), said)) << ReadFileText(log);
    EXPECT_EQ(1u, Occurrences(ReadFileText(log), kUnavailable)) << "said once";
    const std::string logged = ReadFileText(log);
    EXPECT_NE(std::string::npos, logged.find("the previous restart was caused by the watchdog: no keep-alive record"))
        << "the forged folder's health record is not read either\n" << logged;

    for (const wchar_t *command : {L"history", L"status"}) {
        const Finished shown = Cli(command);
        EXPECT_EQ(std::string::npos, shown.out.find(kForgedReason)) << shown.out;
        EXPECT_NE(std::string::npos, shown.out.find("no watchdog reset recorded")) << shown.out;
    }
    EXPECT_EQ(0u, Cli(L"history --json").out.find("{\"total\":0,\"first\":null,\"resets\":[]}"));
    EXPECT_NE(std::string::npos, Cli(L"status --json").out.find("\"resets\":{\"total\":0,\"last\":null}"));
    EXPECT_NE(std::string::npos, ("\n" + Cli(L"status --prometheus").out).find("\ntarrow_wdt_watchdog_resets_total 0\n"));

    const Finished stop = Cli(L"keepalive stop");
    EXPECT_EQ(0u, stop.exitCode) << stop.err;
    ASSERT_TRUE(keepAlive->WaitForExit(kWaitMs));
    EXPECT_EQ(0, Watchdog(kCounterRegister)) << "the clean stop wrote counter 0 as always";
    EXPECT_EQ(1u, Occurrences(ReadFileText(log), kUnavailable)) << "the stop's record said nothing new\n" << ReadFileText(log);
    EXPECT_EQ(std::set<std::wstring>{L"reset-history.txt"}, FilesIn(records)) << "nothing written into the folder";
    EXPECT_EQ(forgedText, ReadFileText(records + L"reset-history.txt")) << "left as it was";
}

class CliFoldersUsersCanChange : public CliCase {
protected:
    void SetUp() override {
        CliCase::SetUp();
        if (HasFatalFailure()) return;
        if (ServiceInstalled()) Cli(L"service uninstall");  // left by an earlier run
        ASSERT_FALSE(ServiceInstalled());
    }
    bool ServiceInstalled() {
        SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
        SC_HANDLE service = manager ? OpenServiceW(manager, L"Tarrow_WDT_KeepAlive", SERVICE_QUERY_STATUS) : nullptr;
        if (service) CloseServiceHandle(service);
        if (manager) CloseServiceHandle(manager);
        return service != nullptr;
    }
    bool MakeFile(const std::wstring &path) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        CloseHandle(file);
        return true;
    }
};

// The folders of --log, --metrics-file, each check program and the repair
// command judged as the record folder is, up to the root, and so is what
// the commands' arguments name: service check refuses the first one users
// can change, naming it, and a console keep-alive run as an administrator
// (as Wine runs every program) says so once and writes no log there.
TEST_F(CliFoldersUsersCanChange, ServiceCheckRefusesThemAndTheKeepAliveWritesNothingThere) {
    const std::wstring open = folder->File(L"open");
    const std::wstring kept = folder->File(L"kept");
    ASSERT_TRUE(CreateDirectoryW(open.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(kept.c_str(), nullptr));
    ASSERT_TRUE(LetEveryoneChange(open));
    // Only administrators may change it, but users may rename it away: they may change the folder above.
    ASSERT_TRUE(MakeAdministratorsOnlyFolder(open + L"\\adminonly"));
    for (const wchar_t *file : {L"\\hmi.exe", L"\\fix.exe", L"\\adminonly\\fix.exe"}) ASSERT_TRUE(MakeFile(open + file));
    ASSERT_TRUE(MakeFile(kept + L"\\fix.exe"));
    const std::string said = "users can change " + Narrow(open) + ": someone besides SYSTEM, Administrators";
    const std::wstring cmd = L"C:\\windows\\system32\\cmd.exe";
    struct Case {
        std::wstring options;
        bool refused;
        std::string reason;  // what else the refusal says
    };
    const Case cases[] = {
        {L"--log " + kept + L"\\ka.log --metrics-file " + kept + L"\\wdt.prom --check-command " + kept + L"\\check.exe",
         false, ""},
        {L"--log " + open + L"\\ka.log", true, ""},
        {L"--metrics-file " + open + L"\\wdt.prom", true, ""},
        {L"--check-command \"" + open + L"\\check.exe /quiet\"", true, ""},
        // Not there yet: whoever may change the folder above may make it.
        {L"--check-command " + open + L"\\later\\check.exe", true, ""},
        {L"--check-command " + open + L"\\adminonly\\fix.exe", true, ""},
        // The repair command runs as LocalSystem; the application as the user at the console.
        {L"--require-process hmi.exe --repair-command \"" + open + L"\\fix.exe /quiet\"", true, ""},
        {L"--require-process hmi.exe --restart-app " + open + L"\\hmi.exe", false, ""},
        // What a command's arguments name runs as the command does.
        {L"--check-command \"" + cmd + L" /c " + open + L"\\fix.bat\"", true,
         "--check-command \"" + Narrow(cmd) + " /c " + Narrow(open) + "\\fix.bat\": its argument " + Narrow(open) +
             "\\fix.bat: users can change"},
        {L"--require-process hmi.exe --repair-command \"" + cmd + L" /c " + open + L"\\fix.bat\"", true,
         "--repair-command"},
        {L"--require-process hmi.exe --repair-command \"C:\\windows\\system32\\rundll32.exe " + open + L"\\x.dll,Run\"",
         true, "its argument " + Narrow(open) + "\\x.dll,Run: "},
        // Relative to the system folder, where the service starts.
        {L"--check-command \"" + cmd + L" /c " + kept + L"\\fix.exe --out=..\\.." + open.substr(2) + L"\\x\"", true,
         "its argument --out=..\\.." + Narrow(open.substr(2)) + "\\x: "},
        {L"--check-command \"" + cmd + L" /c " + kept + L"\\fix.exe\"", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Narrow(c.options));
        const Finished check = Cli(L"service check --timeout 90 " + c.options);
        EXPECT_EQ(c.refused ? 2u : 0u, check.exitCode) << check.err;
        EXPECT_EQ(c.refused ? 1u : 0u, Occurrences(check.err, said)) << check.err;
        EXPECT_NE(std::string::npos, check.err.find(c.reason)) << check.err;
    }
}

// What cannot be judged, or found as the service would start it, is refused
// before anything is registered, for a user without rights as for an administrator.
TEST_F(CliFoldersUsersCanChange, ServiceCheckAndInstallRefuseWhatTheServiceCouldNotJudgeOrFind) {
    const struct {
        std::wstring options;
        std::string said;
    } cases[] = {
        {L"--check-command \"C:\\windows\\system32\\cmd.exe /c fix.bat\"",
         "--check-command \"C:\\windows\\system32\\cmd.exe /c fix.bat\": its script fix.bat is not named by a full path"},
        {L"--require-process hmi.exe --restart-app \"C:\\Program Files\\HMI\\hmi.exe\"",
         "--restart-app \"C:\\Program Files\\HMI\\hmi.exe\": program C:\\Program not found; a program path with "
         "blanks is quoted within the value"},
        {L"--require-process hmi.exe --repair-command \"" + folder->File(L"none.exe") + L" /q\"",
         "--repair-command \"" + Narrow(folder->File(L"none.exe")) + " /q\": program " +
             Narrow(folder->File(L"none.exe")) + " not found"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(Narrow(c.options));
        std::string unelevated;
        EXPECT_EQ(2u, RunUnelevated(CommandLine(folder->File(kCliFileName), L"service check --timeout 90 " + c.options),
                                    folder->Path(), unelevated, kWaitMs));
        EXPECT_EQ(1u, Occurrences(unelevated, c.said)) << unelevated;
        const Finished install = Cli(L"service install --timeout 90 " + c.options);
        EXPECT_EQ(2u, install.exitCode) << install.err;
        EXPECT_EQ(1u, Occurrences(install.err, c.said)) << install.err;
        EXPECT_FALSE(ServiceInstalled());
    }
}

TEST_F(CliFoldersUsersCanChange, TheKeepAliveWritesNoLogWhereUsersCanChange) {
    const std::wstring open = folder->File(L"open");
    ASSERT_TRUE(CreateDirectoryW(open.c_str(), nullptr));
    ASSERT_TRUE(LetEveryoneChange(open));
    const std::string said = "users can change " + Narrow(open) + ": someone besides SYSTEM, Administrators";
    // Without a provider the keep-alive ends before arming, after its first lines.
    RemoveProvider();
    const Finished run = Cli(L"keepalive --timeout 8 --log " + open + L"\\ka.log");
    EXPECT_EQ(3u, run.exitCode) << run.err;
    const std::string refused = said + " and TrustedInstaller owns it or may change it; the keep-alive writes no log there";
    EXPECT_EQ(1u, Occurrences(run.err, refused)) << run.err;
    EXPECT_TRUE(FilesIn(open + L"\\").empty()) << "nothing was written there";
}

}  // namespace
}  // namespace clitest
