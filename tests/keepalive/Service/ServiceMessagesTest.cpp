// What Windows reads back from the service's stored command line and from
// the program's message table: the event log itself stores nothing under
// Wine, so its sentences are checked in the built program.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KeepAlive/Service/EventLogMessages.h"
#include "KeepAlive/ServiceTexts/ServiceCommandLine.h"

namespace {

using cli::KeepAliveEvent;

// Returns the arguments that Windows' own parser finds in `line`, so the test compares with the
// real quoting rules and not with a second copy of them. A failed parse gives an empty list, which
// cannot equal an expected list that starts with the program.
std::vector<std::wstring> SplitAsWindowsDoes(const std::wstring &line) {
    int count = 0;
    LPWSTR *argv = CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::wstring> args;
    if (!argv) return args;
    for (int i = 0; i < count; ++i) args.push_back(argv[i]);
    // The pointer array and the strings it points to are one block, so a single LocalFree releases
    // both. It has to come after the loop has copied each string.
    LocalFree(argv);
    return args;
}

// Options that would change the stored line's meaning if pasted unquoted:
// they must come back as the very same arguments, and nothing more.
TEST(ServiceMessages, StoredLineGivesBackEveryOptionUnchanged) {
    // Each value breaks a simpler way of quoting. With bare quotes around it, `x"
    // --disable-on-exit "y` would split and add a real option. A backslash before a quote must be
    // doubled and the quote escaped, so `\"` is stored as `\\\"`. The blank in the log folder
    // forces quotes, and its last backslash must then be doubled or it would escape the closing
    // one. The empty value vanishes unless written as `""`, and a tab separates arguments just as
    // a blank does.
    const std::vector<std::wstring> options = {
        L"--timeout", L"90",
        L"--check-command", L"cmd /c \"exit 0\"",
        L"--check-command", L"x\" --disable-on-exit \"y",
        L"--check-command", L"C:\\dir\\\" && del C:\\x",
        L"--log", L"C:\\dir with blank\\",
        L"--heartbeat-file", L"",
        L"--check-command", L"a\\\\\"b\tc",
    };
    // The blank in this path matters too: unquoted, the first argument would end at `C:\Program`.
    const std::wstring program = L"C:\\Program Files\\Tarrow\\Tarrow_WDT_Cli.exe";
    // The program and the words `service run` come before the 14 options, 17 arguments in all.
    // Comparing whole lists also catches an argument that is added, lost or moved.
    std::vector<std::wstring> expected = {program, L"service", L"run"};
    expected.insert(expected.end(), options.begin(), options.end());
    EXPECT_EQ(expected, SplitAsWindowsDoes(cli::ServiceCommandLine(program, options)));
}

// Builds the path from the folder of the running test executable, so the current directory does
// not matter. The `+ 1` keeps the last separator, and the file name can be appended directly.
std::wstring ProgramBesideTests() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + L"Tarrow_WDT_Cli.exe";
}

// One row of the table below: `kind` comes from the code under test, while `type` and `text` are
// written out by hand as what it must match.
struct Expected {
    cli::EventLogEntryKind kind;
    WORD type;
    const wchar_t *text;  // with the insertion "LINE"
};

// Takes each row through three checks: its type, the severity bits of its message ID, and the
// sentence that ID yields from the program file. The low words are collected on the way and
// compared with each other at the end.
TEST(ServiceMessages, EveryEventHasAWholeSentenceInTheProgramsMessageTable) {
    // Loaded as data, the program's code does not run, yet its message table can be read. The
    // built program must lie beside the tests.
    HMODULE program = LoadLibraryExW(ProgramBesideTests().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // Stops here because FormatMessageW, given a null module, would search the test executable
    // itself.
    ASSERT_NE(nullptr, program);
    using cli::EventLogEntryFor;
    // The order of the rows is free. A new event needs its own row, as nothing here walks the
    // enumeration. StartFailed has none because it shares its ID with ServiceFailureEntry and
    // would count as a duplicate; it is compared after the loop.
    const Expected cases[] = {
        {EventLogEntryFor(KeepAliveEvent::Started), EVENTLOG_INFORMATION_TYPE, L"The watchdog keep-alive started: LINE"},
        // The line says whether the board is still fed: during the start-up grace it is.
        {EventLogEntryFor(KeepAliveEvent::CheckFailing), EVENTLOG_WARNING_TYPE, L"A health check is failing: LINE"},
        {EventLogEntryFor(KeepAliveEvent::ChecksPassing), EVENTLOG_INFORMATION_TYPE,
         L"All health checks pass again and the watchdog is fed: LINE"},
        {EventLogEntryFor(KeepAliveEvent::RefreshFailed), EVENTLOG_WARNING_TYPE, L"Refreshing the watchdog failed: LINE"},
        {EventLogEntryFor(KeepAliveEvent::RefreshWorks), EVENTLOG_INFORMATION_TYPE,
         L"Refreshing the watchdog works again: LINE"},
        {EventLogEntryFor(KeepAliveEvent::PlanChanged), EVENTLOG_WARNING_TYPE,
         L"Another program changed the watchdog, and the keep-alive restored it: LINE"},
        {EventLogEntryFor(KeepAliveEvent::Stopped), EVENTLOG_INFORMATION_TYPE, L"The watchdog keep-alive stopped: LINE"},
        // A stop that could not write the counter is an error, not news.
        {EventLogEntryFor(KeepAliveEvent::StopFailed), EVENTLOG_ERROR_TYPE,
         L"The watchdog keep-alive stopped, but could not leave the watchdog as planned: LINE"},
        {cli::ServiceFailureEntry(), EVENTLOG_ERROR_TYPE, L"The watchdog keep-alive service could not run: LINE"},
        {EventLogEntryFor(KeepAliveEvent::WaitingForBoard), EVENTLOG_WARNING_TYPE,
         L"The watchdog keep-alive is waiting for the board and has not armed the watchdog yet: LINE"},
        {EventLogEntryFor(KeepAliveEvent::LogUnavailable), EVENTLOG_WARNING_TYPE,
         L"The watchdog keep-alive cannot write its log file: LINE"},
        {EventLogEntryFor(KeepAliveEvent::NamesHeld), EVENTLOG_WARNING_TYPE,
         L"Another program holds the watchdog keep-alive's names: LINE"},
        // Noticed at the start after a reset: event 7, the ID administrators look for.
        {EventLogEntryFor(KeepAliveEvent::WatchdogReset), EVENTLOG_WARNING_TYPE, L"The watchdog reset this machine: LINE"},
        {EventLogEntryFor(KeepAliveEvent::RecordsUnavailable), EVENTLOG_WARNING_TYPE,
         L"The watchdog keep-alive cannot keep its health record and reset history, and goes on without them: LINE"},
        {EventLogEntryFor(KeepAliveEvent::MetricsUnavailable), EVENTLOG_WARNING_TYPE,
         L"The watchdog keep-alive cannot write its metrics file, and goes on without it: LINE"},
        {EventLogEntryFor(KeepAliveEvent::ResetNotRecorded), EVENTLOG_WARNING_TYPE,
         L"The watchdog reset is not in the reset history yet, and the keep-alive tries again: LINE"},
        {EventLogEntryFor(KeepAliveEvent::HistoryMovedAside), EVENTLOG_WARNING_TYPE,
         L"The watchdog keep-alive moved aside a reset history it could not parse: LINE"},
        {EventLogEntryFor(KeepAliveEvent::PlanNotRestored), EVENTLOG_WARNING_TYPE,
         L"Another program changed the watchdog, and the keep-alive cannot put it back: LINE"},
        {EventLogEntryFor(KeepAliveEvent::PlanHoldsAgain), EVENTLOG_INFORMATION_TYPE,
         L"The watchdog is as the keep-alive set it again: LINE"},
        {EventLogEntryFor(KeepAliveEvent::EventLogUnavailable), EVENTLOG_WARNING_TYPE,
         L"The watchdog keep-alive could not write to the event log: LINE"},
        // Less protection while held or paused: warnings; the way back is news.
        {EventLogEntryFor(KeepAliveEvent::Held), EVENTLOG_WARNING_TYPE,
         L"The watchdog keep-alive started after a reset loop and does not act on failing checks: LINE"},
        {EventLogEntryFor(KeepAliveEvent::HoldEnded), EVENTLOG_INFORMATION_TYPE,
         L"The watchdog keep-alive acts on failing checks again after its hold: LINE"},
        {EventLogEntryFor(KeepAliveEvent::Paused), EVENTLOG_WARNING_TYPE,
         L"The watchdog keep-alive is paused for maintenance and does not act on failing checks: LINE"},
        {EventLogEntryFor(KeepAliveEvent::PauseEnded), EVENTLOG_INFORMATION_TYPE,
         L"The watchdog keep-alive's pause ended: LINE"},
        {EventLogEntryFor(KeepAliveEvent::RequestRefused), EVENTLOG_WARNING_TYPE,
         L"The watchdog keep-alive refused a request: LINE"},
        {EventLogEntryFor(KeepAliveEvent::RepairStarted), EVENTLOG_WARNING_TYPE,
         L"The watchdog keep-alive started a repair and feeds the watchdog while it runs: LINE"},
        {EventLogEntryFor(KeepAliveEvent::RepairWorked), EVENTLOG_INFORMATION_TYPE,
         L"The watchdog keep-alive's repair worked: LINE"},
        {EventLogEntryFor(KeepAliveEvent::RepairFailed), EVENTLOG_WARNING_TYPE,
         L"A repair by the watchdog keep-alive did not help: LINE"},
        {EventLogEntryFor(KeepAliveEvent::RepairsUsedUp), EVENTLOG_ERROR_TYPE,
         L"The watchdog keep-alive's repairs are used up and the watchdog will reset the machine: LINE"},
        {EventLogEntryFor(KeepAliveEvent::RestartAsked), EVENTLOG_ERROR_TYPE,
         L"The watchdog keep-alive restarts Windows: LINE"},
        {EventLogEntryFor(KeepAliveEvent::RestartRefused), EVENTLOG_ERROR_TYPE,
         L"Windows refused the restart that the watchdog keep-alive asked for, and the watchdog will reset the "
         L"machine: LINE"},
        {EventLogEntryFor(KeepAliveEvent::SelfTestReset), EVENTLOG_INFORMATION_TYPE,
         L"The watchdog self-test reset this machine as expected: LINE"},
    };
    std::vector<unsigned long> ids;
    for (const Expected &c : cases) {
        const cli::EventLogEntryKind kind = c.kind;
        EXPECT_EQ(c.type, kind.type) << c.text;
        // Event Viewer shows the low word as the event ID; the severity bits match the type.
        const unsigned long severity = kind.messageId >> 30;
        // The top two bits are 3 for an error, 2 for a warning and 1 for information. The
        // EVENTLOG_ constants use other numbers, hence the mapping: 0x80000007, for example, is a
        // warning with event ID 7.
        EXPECT_EQ(c.type == EVENTLOG_ERROR_TYPE ? 3u : c.type == EVENTLOG_WARNING_TYPE ? 2u : 1u, severity) << c.text;
        // Without the severity bits, two messages that differ only in severity count as the same
        // event ID.
        ids.push_back(kind.messageId & 0xFFFF);

        const wchar_t *insertion = L"LINE";
        wchar_t *text = nullptr;
        // FORMAT_MESSAGE_ARGUMENT_ARRAY makes the last parameter an array of string pointers, here
        // the single `insertion`, so a sentence may use no insertion beyond %1. Naming US English
        // means that a message present only in another language is not found. The buffer is
        // allocated by the call and its address stored in `text`.
        const DWORD length = FormatMessageW(
            FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY, program,
            kind.messageId, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<LPWSTR>(&text), 0,
            reinterpret_cast<va_list *>(const_cast<wchar_t **>(&insertion)));
        // On a length of 0 the test ends here, before a string is built from a buffer that was not
        // filled.
        ASSERT_NE(0u, length) << "message " << kind.messageId << " missing, error " << GetLastError();
        std::wstring message(text, length);
        LocalFree(text);
        while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) message.pop_back();
        EXPECT_EQ(std::wstring(c.text), message);
    }
    // A start that failed is the service failing to run.
    EXPECT_EQ(cli::ServiceFailureEntry().messageId, EventLogEntryFor(KeepAliveEvent::StartFailed).messageId);
    // The loop takes its IDs from the code under test, so it would accept a consistent
    // renumbering. These three are fixed by number.
    EXPECT_EQ(7u, EventLogEntryFor(KeepAliveEvent::WatchdogReset).messageId & 0xFFFF);
    EXPECT_EQ(70u, EventLogEntryFor(KeepAliveEvent::RepairStarted).messageId & 0xFFFF);
    EXPECT_EQ(75u, EventLogEntryFor(KeepAliveEvent::RestartRefused).messageId & 0xFFFF);
    // adjacent_find compares neighbours only: 7, 70, 7 would pass unsorted, while 7, 7, 70 is
    // caught.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids.end(), std::adjacent_find(ids.begin(), ids.end())) << "two events share an event ID";
    FreeLibrary(program);
}

}  // namespace
