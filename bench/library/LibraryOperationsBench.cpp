// Nanoseconds per call of the nine register operations of Tarrow_WDT.dll
// against an in-process provider that does nothing, beside the ideal: the
// same port accesses made straight through the provider's entry points plus
// one wait and release of the bus mutex that the library holds around each
// sequence. The in-process lock that serialises the library's threads is
// timed alone beside them.
//
// usage: bench_library_operations [milliseconds per timed run, default 200]
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "Tarrow_WDT.h"

namespace {

const wchar_t kLibraryFile[] = L"Tarrow_WDT.dll";
const wchar_t kProviderFile[] = L"" PROVIDER_FILE;
const wchar_t kNullProviderFolder[] = L"" NULL_PROVIDER_FOLDER;  // beside the program's folder
const wchar_t kBusMutexName[] = L"Global\\Access_ISABUS.HTP.Method";
const wchar_t kBusMutexSessionName[] = L"Local\\Access_ISABUS.HTP.Method";
const int kTimedRuns = 3;  // the best one counts: others lost time to the scheduler

typedef void(WINAPI *Out32Entry)(short port, short value);
typedef short(WINAPI *Inp32Entry)(short port);
typedef decltype(&WDT_Get_Active) GetOperation;
typedef decltype(&WDT_Set_Active) SetOperation;

enum class Access { Read, Modify, Write };

struct Operation {
    const char *name;
    Access access;
    uint8_t reg;
    uint8_t mask;
    bool takesArgument;
    int value;     // the argument; for Modify without one, 1 sets the bits and 0 clears them
    int expected;  // result when every read gives 0
};

const Operation kOperations[] = {
    {"WDT_Get_Active", Access::Read, 0x30, 0x01, false, 0, 0},
    {"WDT_Set_Active", Access::Modify, 0x30, 0x01, true, 1, WDT_SUCCESS},
    {"WDT_Get_Count_Mode", Access::Read, 0xF0, 0x08, false, 0, 0},
    {"WDT_Set_Count_Mode", Access::Modify, 0xF0, 0x08, true, 1, WDT_SUCCESS},
    {"WDT_Get_Counter", Access::Read, 0xF1, 0xFF, false, 0, 0},
    {"WDT_Set_Counter", Access::Write, 0xF1, 0xFF, true, 30, WDT_SUCCESS},
    {"WDT_Set_Trigger", Access::Modify, 0xF2, 0x20, false, 1, WDT_SUCCESS},
    {"WDT_Get_Status", Access::Read, 0xF2, 0x10, false, 0, 0},
    {"WDT_Set_Status_Clear", Access::Modify, 0xF2, 0x10, false, 0, WDT_SUCCESS},
};

int AccessCount(Access access) { return access == Access::Modify ? 9 : 7; }

Out32Entry g_out;
Inp32Entry g_in;
volatile int g_sink;  // keeps every result alive

void Out(uint16_t port, uint8_t value) { g_out(static_cast<short>(port), static_cast<short>(value)); }
int In(uint16_t port) { return g_in(static_cast<short>(port)); }

// The library's access sequence for one operation, made straight to the
// provider: no readiness checks, no lock.
int RunDirect(const Operation &op) {
    Out(0x2E, 0x87);
    Out(0x2E, 0x87);
    Out(0x2E, 0x07);
    Out(0x2F, 0x08);
    int result = WDT_SUCCESS;
    switch (op.access) {
    case Access::Read:
        Out(0x2E, op.reg);
        result = (In(0x2F) & op.mask) / (op.mask & -op.mask);
        break;
    case Access::Modify: {
        Out(0x2E, op.reg);
        const uint8_t old = static_cast<uint8_t>(In(0x2F));
        Out(0x2E, op.reg);
        Out(0x2F, op.value ? static_cast<uint8_t>(old | op.mask) : static_cast<uint8_t>(old & ~op.mask));
        break;
    }
    case Access::Write:
        Out(0x2E, op.reg);
        Out(0x2F, static_cast<uint8_t>(op.value));
        break;
    }
    Out(0x2E, 0xAA);
    return result;
}

int g_counted;
void WINAPI CountingOut(short, short) { ++g_counted; }
short WINAPI CountingIn(short) {
    ++g_counted;
    return 0;
}

// The direct sequence must make as many accesses as the library's.
int CountDirectAccesses(const Operation &op) {
    const Out32Entry out = g_out;
    const Inp32Entry in = g_in;
    g_out = CountingOut;
    g_in = CountingIn;
    g_counted = 0;
    RunDirect(op);
    g_out = out;
    g_in = in;
    return g_counted;
}

double g_minSeconds = 0.2;

// Times calls of one body; sized once so that a run lasts about g_minSeconds.
template <typename Body>
class CallTimer {
public:
    explicit CallTimer(Body body) : m_body(body), m_calls(1) {
        QueryPerformanceFrequency(&m_frequency);
        // Double the count until a run is long enough to time, then size the runs.
        double seconds = Seconds();
        while (seconds < g_minSeconds / 10) {
            m_calls *= 2;
            seconds = Seconds();
        }
        m_calls = std::max<uint64_t>(1, static_cast<uint64_t>(static_cast<double>(m_calls) * g_minSeconds / seconds));
    }

    double NsPerCall() { return Seconds() * 1e9 / static_cast<double>(m_calls); }

private:
    double Seconds() {
        LARGE_INTEGER start, end;
        int sum = 0;
        QueryPerformanceCounter(&start);
        for (uint64_t i = 0; i < m_calls; ++i) sum += m_body();
        QueryPerformanceCounter(&end);
        g_sink = sum;
        return static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(m_frequency.QuadPart);
    }

    Body m_body;
    uint64_t m_calls;
    LARGE_INTEGER m_frequency;
};

// Best of kTimedRuns runs, in ns per call.
template <typename Body>
double NsPerCall(Body body) {
    CallTimer<Body> timer(body);
    double best = 1e300;
    for (int run = 0; run < kTimedRuns; ++run) best = std::min(best, timer.NsPerCall());
    return best;
}

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

bool FileExists(const std::wstring &path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

template <typename Pointer>
Pointer Entry(HMODULE module, const char *name) {
    return reinterpret_cast<Pointer>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

const char *WineVersion() {
    typedef const char *(*VersionEntry)(void);
    const VersionEntry version = Entry<VersionEntry>(GetModuleHandleW(L"ntdll.dll"), "wine_get_version");
    return version ? version() : nullptr;
}

int Fail(const char *message, const char *subject = "") {
    fprintf(stderr, "bench_library_operations: %s%s\n", subject, message);
    return 1;
}

// The bus mutex as the library opens it; locking and unlocking it alone is
// timed beside each operation, under the same load.
class BusMutex {
public:
    BusMutex() : m_mutex(CreateMutexW(nullptr, FALSE, kBusMutexName)) {
        if (!m_mutex) m_mutex = CreateMutexW(nullptr, FALSE, kBusMutexSessionName);
    }
    ~BusMutex() {
        if (m_mutex) CloseHandle(m_mutex);
    }
    BusMutex(const BusMutex &) = delete;
    BusMutex &operator=(const BusMutex &) = delete;

    bool IsOpen() const { return m_mutex != nullptr; }
    int LockUnlock() const {
        const DWORD wait = WaitForSingleObject(m_mutex, 1000);
        const bool held = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
        if (held) ReleaseMutex(m_mutex);
        return held ? 1 : 0;
    }

private:
    HANDLE m_mutex;
};

// Library calls and the lock alone in alternating runs, so that a change in
// load (under Wine, in the wineserver's latency) shows in both; best of each.
template <typename LibraryBody, typename LockBody>
void TimeBesideLock(LibraryBody libraryBody, LockBody lockBody, double &libraryNs, double &lockNs) {
    CallTimer<LibraryBody> library(libraryBody);
    CallTimer<LockBody> lock(lockBody);
    libraryNs = lockNs = 1e300;
    for (int run = 0; run < kTimedRuns; ++run) {
        libraryNs = std::min(libraryNs, library.NsPerCall());
        lockNs = std::min(lockNs, lock.NsPerCall());
    }
}

SRWLOCK g_threadLock = SRWLOCK_INIT;

// The in-process lock the library takes once per call, on its own.
int ThreadLockAlone() {
    AcquireSRWLockExclusive(&g_threadLock);
    ReleaseSRWLockExclusive(&g_threadLock);
    return 1;
}

// The copied library; on the way out it releases the provider first, so
// that both copies can be deleted.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const std::wstring &path) : m_module(LoadLibraryW(path.c_str())) {}
    ~LoadedLibrary() {
        if (!m_module) return;
        if (const auto release = Entry<decltype(&WDT_Library_Release)>(m_module, "WDT_Library_Release"))
            release();
        FreeLibrary(m_module);
    }
    LoadedLibrary(const LoadedLibrary &) = delete;
    LoadedLibrary &operator=(const LoadedLibrary &) = delete;

    HMODULE Module() const { return m_module; }

private:
    HMODULE m_module;
};

// The library under test and the null provider, copied side by side into a
// temporary folder; the library is loaded by absolute path from there.
class BenchFolder {
public:
    BenchFolder() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_path = std::wstring(temp) + L"tarrow-bench-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        m_created = CreateDirectoryW(m_path.c_str(), nullptr) != 0;
    }
    ~BenchFolder() {
        DeleteFileW(File(kLibraryFile).c_str());
        DeleteFileW(File(kProviderFile).c_str());
        if (m_created) RemoveDirectoryW(m_path.c_str());
    }
    BenchFolder(const BenchFolder &) = delete;
    BenchFolder &operator=(const BenchFolder &) = delete;

    bool Fill(const std::wstring &library, const std::wstring &provider) const {
        return m_created && CopyFileW(library.c_str(), File(kLibraryFile).c_str(), FALSE) &&
               CopyFileW(provider.c_str(), File(kProviderFile).c_str(), FALSE);
    }
    std::wstring File(const wchar_t *name) const { return m_path + name; }

private:
    std::wstring m_path;
    bool m_created;
};

int Run(const BenchFolder &folder) {
    LoadedLibrary loaded(folder.File(kLibraryFile));
    HMODULE library = loaded.Module();
    if (!library) return Fail("cannot load the copied Tarrow_WDT.dll");
    const auto initial = Entry<decltype(&WDT_Library_Initial)>(library, "WDT_Library_Initial");
    if (!initial || initial() != 1) return Fail("WDT_Library_Initial did not make the library ready");
    // The very module the library loaded, from the folder it was copied to.
    HMODULE provider = GetModuleHandleW(folder.File(kProviderFile).c_str());
    if (!provider) return Fail("the library loaded a provider other than the null one");
    g_out = Entry<Out32Entry>(provider, "Out32");
    g_in = Entry<Inp32Entry>(provider, "Inp32");
    if (!g_out || !g_in) return Fail("the null provider lacks Out32 or Inp32");

    const BusMutex busMutex;
    if (!busMutex.IsOpen() || busMutex.LockUnlock() != 1) return Fail("cannot open or take the bus mutex");
    const auto lockAlone = [&] { return busMutex.LockUnlock(); };

    const char *wine = WineVersion();
    printf("Tarrow_WDT.dll register operations against a null provider in-process, %s, %s%s\n",
           sizeof(void *) == 8 ? "x64" : "x86", wine ? "Wine " : "Windows", wine ? wine : "");
    printf("ns per call, best of %d runs of about %.0f ms each\n", kTimedRuns, g_minSeconds * 1000);
    printf("library: the exported function, both locks included; direct: the same port accesses\n"
           "straight to the provider; bus lock: WaitForSingleObject + ReleaseMutex alone on\n"
           "%ls, timed in runs alternating with the library's;\n"
           "ratio: library / (direct + bus lock), goal at most 1.10 for reads and read-modify-writes;\n"
           "thread lock: an SRW lock taken and released alone, as the library takes one per call\n\n",
           kBusMutexName);
    printf("%-22s %8s %12s %10s %12s %8s %12s\n", "operation", "accesses", "library", "direct", "bus lock",
           "ratio", "thread lock");

    for (const Operation &op : kOperations) {
        if (CountDirectAccesses(op) != AccessCount(op.access))
            return Fail("the direct sequence does not match the library's access count");
        double libraryNs = 0, lockNs = 0;
        if (op.takesArgument) {
            const SetOperation set = Entry<SetOperation>(library, op.name);
            if (!set || set(op.value) != op.expected) return Fail(" is missing or gave another result", op.name);
            const int value = op.value;
            TimeBesideLock([&] { return set(value); }, lockAlone, libraryNs, lockNs);
        } else {
            const GetOperation get = Entry<GetOperation>(library, op.name);
            if (!get || get() != op.expected) return Fail(" is missing or gave another result", op.name);
            TimeBesideLock([&] { return get(); }, lockAlone, libraryNs, lockNs);
        }
        if (RunDirect(op) != op.expected) return Fail("the direct sequence gives another result");
        const double directNs = NsPerCall([&] { return RunDirect(op); });
        const double threadLockNs = NsPerCall(ThreadLockAlone);
        printf("%-22s %8d %12.1f %10.1f %12.1f %8.3f %12.1f\n", op.name, AccessCount(op.access), libraryNs,
               directNs, lockNs, libraryNs / (directNs + lockNs), threadLockNs);
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc > 1) {
        const double ms = atof(argv[1]);
        if (ms <= 0) return Fail("usage: bench_library_operations [milliseconds per timed run]");
        g_minSeconds = ms / 1000;
    }
    const std::wstring programFolder = ProgramFolder();
    // The library tries the program's folder first: a provider there would be
    // the one measured.
    if (FileExists(programFolder + kProviderFile)) return Fail("a provider lies beside the benchmark program");
    const std::wstring library = programFolder + kLibraryFile;
    const std::wstring provider = programFolder + L"..\\" + kNullProviderFolder + L"\\" + kProviderFile;

    BenchFolder folder;
    if (!folder.Fill(library, provider)) return Fail("cannot copy the library and the null provider to a temp folder");
    return Run(folder);
}
