// Measures the utility as an operator runs it on the simulated board: time
// from start to the first counter shown, CPU time over one minute of
// polling, and the process's peak memory. Prints the figures.
//
//   utility_bench [starts] [polling seconds]     (defaults 5 and 60)
#include <windows.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <memory>
#include <vector>

#include "CaseFolder.h"
#include "ChildProcess.h"
#include "RemoteDialog.h"
#include "SimBoard.h"
#include "resource.h"  // the utility's control identifiers

using namespace utilitytest;

namespace {

// Divides the counter's advance by its rate per second: 25,000 counts at 10,000,000 a second give
// 2.5 ms.
double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Adds kernel and user time, both in units of 100 ns, so 10,000 units make a millisecond. Returns
// -1 when the times cannot be read.
double CpuMilliseconds(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return -1;
    // A FILETIME holds its value in two 32-bit halves. The high half is widened before the shift,
    // because shifting a 32-bit value by 32 is undefined.
    const auto ticks = [](FILETIME t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

// Reads until nothing more comes instead of asking for the size first, since files under /proc
// report a size of zero. A file that cannot be opened gives empty text, which HostProcessFigures
// treats as no match or a figure not found.
std::string ReadWholeFile(const std::wstring &path) {
    std::string text;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    CloseHandle(file);
    return text;
}

// Under Wine, GetProcessTimes of another process does not advance with its work.
// The host's /proc, seen as drive Z:, has it for the Linux process that runs
// the program, found by its command line (the program's Windows path).
struct HostFigures {
    bool found = false;
    double cpuMs = 0;
    double peakResidentMiB = 0;
};

// Walks the numbered folders of /proc and takes the first process whose first argument equals the
// program's path. `found` stays false when the drive is absent or no process matches, so callers
// must test it before using the CPU figure.
HostFigures HostProcessFigures(const std::wstring &programPath) {
    HostFigures figures;
    const std::string wanted(programPath.begin(), programPath.end());
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(L"Z:\\proc\\*", &entry);
    if (search == INVALID_HANDLE_VALUE) return figures;
    do {
        const std::wstring pid = entry.cFileName;
        // Process folders have names of digits only; entries such as "self" or "meminfo" are
        // passed over. In this do-while, `continue` still runs the condition, which fetches the
        // next entry.
        if (pid.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
        const std::wstring folder = L"Z:\\proc\\" + pid + L"\\";
        const std::string commandLine = ReadWholeFile(folder + L"cmdline");
        // The arguments in cmdline are separated by NUL bytes, so c_str() cuts the text at the end
        // of the first one.
        if (std::string(commandLine.c_str()) != wanted)  // its first argument
            continue;
        // Fields after the command name in parentheses: utime and stime are the 12th and 13th.
        const std::string stat = ReadWholeFile(folder + L"stat");
        // The command name may itself contain spaces and parentheses, so the last ')' marks where
        // the fixed fields begin.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        unsigned long long userTicks = 0, systemTicks = 0;
        // The starred conversions skip eleven fields and are not counted in the result, so 2 means
        // that both tick counts were read.
        if (sscanf(stat.c_str() + close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu",
                   &userTicks, &systemTicks) != 2)
            continue;
        figures.found = true;
        // One tick is 10 ms: 150 user and 50 system ticks give 2000 ms.
        figures.cpuMs = static_cast<double>(userTicks + systemTicks) * 10.0;  // USER_HZ is 100
        const std::string status = ReadWholeFile(folder + L"status");
        const size_t hwm = status.find("VmHWM:");
        // The 6 steps over the label. atof skips the blanks and stops at the unit, kB, so 20480
        // gives 20.0 MiB. Without the label the peak stays 0.
        if (hwm != std::string::npos) figures.peakResidentMiB = atof(status.c_str() + hwm + 6) / 1024.0;
        break;
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return figures;
}

// Starts the utility and waits for its first counter; the time, or -1.
double StartToFirstCounter(testsupport::CaseFolder &folder, std::unique_ptr<testsupport::ChildProcess> &program) {
    LARGE_INTEGER start, shown;
    // Taken before the process is created, so that its creation and loading count towards the
    // time.
    QueryPerformanceCounter(&start);
    // The path is quoted because the folder may contain spaces. reset() creates the new process
    // before it destroys the old object, so the caller closes the previous program first to keep
    // two from overlapping.
    program.reset(new testsupport::ChildProcess(L"\"" + folder.File(L"Tarrow_WDT_Utility.exe") + L"\"", folder.Path()));
    HWND dialog = nullptr;
    const bool ok = WaitUntil([&] {
        // Looks for the dialog until it exists, then keeps the handle, so later polls only read
        // the counter's text.
        if (!dialog) dialog = FindMainDialog(program->Id());
        return dialog && !ControlText(dialog, IDC_EDIT_COUNTER).empty();
    }, 60000);
    QueryPerformanceCounter(&shown);
    return ok ? Milliseconds(start, shown) : -1;
}

// Posts the close message instead of sending it, so a dialog that does not respond cannot block
// the benchmark. A program still active after the wait is killed.
void Close(testsupport::ChildProcess &program) {
    if (HWND dialog = FindMainDialog(program.Id())) PostMessageW(dialog, WM_CLOSE, 0, 0);
    if (program.Wait(20000) == STILL_ACTIVE) program.Kill();
}

}  // namespace

int main(int argc, char **argv) {
    const int starts = argc > 1 ? atoi(argv[1]) : 5;
    const int pollSeconds = argc > 2 ? atoi(argv[2]) : 60;

    testsupport::CaseFolder folder(L"utility-bench");
    folder.CopyFromBin(L"Tarrow_WDT_Utility.exe");
    folder.CopyLibrary();
    folder.CopyProvider();
    // Has to precede the first start: a child receives its copy of the environment when it is
    // created.
    folder.UseBoardState();
    simboard::Board board(folder.StatePath());
    board.Reset();
    board.SetRegister(8, 0x30, 0x01);  // active, seconds, long enough not to fire
    board.SetRegister(8, 0xF1, 255);

    std::unique_ptr<testsupport::ChildProcess> program;
    std::vector<double> startTimes;
    for (int i = 0; i < starts; ++i) {
        const double ms = StartToFirstCounter(folder, program);
        if (ms < 0) {
            fprintf(stderr, "the utility showed no counter within a minute\n");
            return 1;
        }
        startTimes.push_back(ms);
        // Each earlier program is closed before the next start; the last one stays open for the
        // polling measurement below.
        if (i + 1 < starts) Close(*program);
    }
    std::vector<double> sorted = startTimes;
    std::sort(sorted.begin(), sorted.end());
    printf("start to first counter shown (%d starts, includes process start under the emulator):\n", starts);
    // With five starts the median is index 2, the middle value. With an even number it is the
    // upper of the two middle values: index 2 of four.
    printf("  min %.0f ms, median %.0f ms, max %.0f ms\n", sorted.front(), sorted[sorted.size() / 2], sorted.back());

    // The last start keeps running: one stretch of polling.
    const std::wstring programPath = folder.File(L"Tarrow_WDT_Utility.exe");
    // The totals run from before the polling stretch, so each is read on both sides of the sleep
    // and only the difference is reported.
    const uint64_t traceBefore = board.GetCounters().traceTotal;
    const double cpuBefore = CpuMilliseconds(program->Handle());
    const HostFigures hostBefore = HostProcessFigures(programPath);
    Sleep(static_cast<DWORD>(pollSeconds) * 1000);
    const double cpuAfter = CpuMilliseconds(program->Handle());
    const HostFigures hostAfter = HostProcessFigures(programPath);
    const uint64_t accesses = board.GetCounters().traceTotal - traceBefore;

    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    // Read before Close, while the program still runs. The peaks cover its whole life, start
    // included, not just the polling.
    const BOOL haveMemory = GetProcessMemoryInfo(program->Handle(), &memory, sizeof memory);
    Close(*program);

    // The Windows times are used if they advanced at all; otherwise the host's figures, provided
    // that both readings found the process. If neither holds, `cpu` is still computed but not
    // printed.
    const bool windowsTimes = cpuAfter > cpuBefore;
    const bool hostTimes = !windowsTimes && hostBefore.found && hostAfter.found;
    const double cpu = windowsTimes ? cpuAfter - cpuBefore : hostAfter.cpuMs - hostBefore.cpuMs;
    // For example, 840 accesses in 60 s are 60 ticks, or 1.00 a second.
    printf("polling for %d s: %llu port accesses (%.2f ticks/s at 14 accesses a tick)\n", pollSeconds,
           static_cast<unsigned long long>(accesses), static_cast<double>(accesses) / 14.0 / pollSeconds);
    if (windowsTimes || hostTimes)
        printf("  CPU time %.0f ms (%.2f%% of one core)%s\n", cpu, 100.0 * cpu / (pollSeconds * 1000.0),
               hostTimes ? ", as the host counts the process (10 ms resolution)" : "");
    else
        printf("  CPU time: not available\n");
    if (haveMemory)
        printf("peak memory: working set %.1f MiB, private (pagefile) %.1f MiB\n",
               static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0),
               static_cast<double>(memory.PeakPagefileUsage) / (1024.0 * 1024.0));
    else
        printf("peak memory: not available (error %lu)\n", GetLastError());
    if (hostAfter.found) printf("  peak resident set on the host: %.1f MiB\n", hostAfter.peakResidentMiB);
    return 0;
}
