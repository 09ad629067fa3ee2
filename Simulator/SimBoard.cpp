/*
 * Keeps one simulated board in a memory-mapped state file and serialises access to it with a named
 * mutex. The constructor settles the path, derives the object names from it, then maps the file
 * and powers on a board whose magic or version does not match. If a step fails, m_state stays null
 * and calls do nothing or return defaults. No thread drives the watchdog: methods that touch the
 * chip take a Guard and call CatchUp first, so overdue counts and time-outs happen at the next
 * access.
 */
#include "SimBoard.h"

#include <windows.h>

#include <stdexcept>

namespace simboard {

namespace {

const uint32_t kMagic = 0x44424D53;  // "SMBD"
const uint32_t kLayoutVersion = 2;
const DWORD kGuardTimeoutMs = 5000;

bool IsConfigPort(uint16_t port) { return port == chip::kIndexPort || port == chip::kDataPort; }

// Kernel object names may not contain backslashes: name the board after a
// hash of its file's full, case-folded path.
std::wstring ObjectBaseName(const std::wstring &path) {
    wchar_t full[MAX_PATH * 2];
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 2, full, nullptr);
    // A length of at least the buffer size means the full path did not fit; the path as given then
    // serves as the key. Folding the case lets two spellings of one file name reach the same
    // objects.
    std::wstring key = (length > 0 && length < MAX_PATH * 2) ? std::wstring(full, length) : path;
    CharUpperBuffW(&key[0], static_cast<DWORD>(key.size()));
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (wchar_t c : key) {
        hash ^= static_cast<uint16_t>(c);
        hash *= 1099511628211ull;
    }
    wchar_t name[64];
    wsprintfW(name, L"Local\\TarrowSimBoard-%08x%08x", static_cast<unsigned>(hash >> 32),
              static_cast<unsigned>(hash));
    return name;
}

}  // namespace

// The layout of the state file, shared by every process that maps it. A change to it needs a new
// kLayoutVersion, or old files would be read with the wrong offsets. The trace must stay last,
// because PowerOnBoard clears just what lies before it.
struct Board::Shared {
    uint32_t magic;
    uint32_t version;
    chip::ChipState chip;
    uint32_t driverOpen;
    uint32_t signExtend;
    uint32_t manualClock;
    uint32_t chipAbsent;     // nothing answers at the configuration ports
    uint32_t sequenceOwner;  // process whose configuration sequence is open
    uint32_t loads;
    uint32_t freeLibraryUnloads;
    uint32_t exitDetaches;
    uint32_t interleaved;
    uint64_t lastRealMs;     // tick count at the last catch-up
    uint64_t traceTotal;
    TraceEntry trace[kTraceCapacity];
};

class Board::Guard {
public:
    explicit Guard(void *mutex) : m_mutex(mutex) {
        DWORD wait = WaitForSingleObject(m_mutex, kGuardTimeoutMs);
        // An abandoned mutex counts as held: its last owner ended without releasing it, and the
        // wait has made this thread the owner. The destructor therefore has to release it too.
        m_held = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    }
    ~Guard() {
        if (m_held) ReleaseMutex(m_mutex);
    }

private:
    void *m_mutex;
    bool m_held;
};

namespace {

// The state path written in kStatePathFileName beside the module holding
// this code (the provider DLL, for a program), as UTF-8 on its first line.
std::wstring StatePathBesideModule() {
    static const char anchor = 0;  // any address inside this module
    HMODULE module = nullptr;
    // UNCHANGED_REFCOUNT takes no reference on the module, so there is no handle to give back.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&anchor), &module))
        return std::wstring();
    wchar_t modulePath[MAX_PATH * 2];
    const DWORD length = GetModuleFileNameW(module, modulePath, MAX_PATH * 2);
    if (length == 0 || length >= MAX_PATH * 2) return std::wstring();
    std::wstring path(modulePath, length);
    // The +1 keeps the separator, so the file name can be appended directly.
    path = path.substr(0, path.find_last_of(L"\\/") + 1) + kStatePathFileName;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::wstring();
    char text[MAX_PATH * 4];
    DWORD read = 0;
    const BOOL ok = ReadFile(file, text, sizeof(text), &read, nullptr);
    CloseHandle(file);
    if (!ok) return std::wstring();
    DWORD end = 0;
    while (end < read && text[end] != '\r' && text[end] != '\n') ++end;
    wchar_t wide[MAX_PATH * 2];
    // Malformed UTF-8 is refused instead of being replaced, and an empty first line converts to
    // nothing. Both give an empty path, which sends DefaultStatePath on to the temp folder.
    const int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, static_cast<int>(end), wide, MAX_PATH * 2);
    return count > 0 ? std::wstring(wide, count) : std::wstring();
}

}  // namespace

std::wstring DefaultStatePath() {
    wchar_t value[MAX_PATH * 2];
    DWORD length = GetEnvironmentVariableW(kStateVariable, value, MAX_PATH * 2);
    // 0 means unset or empty; a length beyond the buffer is the size needed, with no usable value.
    // Either way the search goes on.
    if (length > 0 && length < MAX_PATH * 2) return std::wstring(value, length);
    // A service does not inherit the environment of whoever starts it.
    const std::wstring beside = StatePathBesideModule();
    if (!beside.empty()) return beside;
    wchar_t temp[MAX_PATH + 1];
    length = GetTempPathW(MAX_PATH + 1, temp);
    return std::wstring(temp, length) + L"Tarrow_SimBoard.state";
}

Board::Board(const std::wstring &path) : m_path(path.empty() ? DefaultStatePath() : path) {
    const std::wstring base = ObjectBaseName(m_path);
    m_mutex = CreateMutexW(nullptr, FALSE, (base + L"-lock").c_str());
    if (!m_mutex) return;
    // Held to the end of the constructor, so that of two processes opening a new file together,
    // one sets up the board and the other finds it ready.
    Guard guard(m_mutex);
    m_file = CreateFileW(m_path.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_file == INVALID_HANDLE_VALUE) {
        // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null; the destructor tests
        // for null.
        m_file = nullptr;
        return;
    }
    // Mapping sizeof(Shared) bytes also grows a new or shorter file to that size. A new file lacks
    // kMagic, which is what triggers PowerOnBoard below.
    m_mapping = CreateFileMappingW(m_file, nullptr, PAGE_READWRITE, 0, sizeof(Shared),
                                   (base + L"-map").c_str());
    if (!m_mapping) return;
    m_state = static_cast<Shared *>(MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(Shared)));
    if (m_state && (m_state->magic != kMagic || m_state->version != kLayoutVersion)) PowerOnBoard();
}

// Releases just this process's view and handles. The board itself stays in the file for the next
// Board that opens it.
Board::~Board() {
    if (m_state) UnmapViewOfFile(m_state);
    if (m_mapping) CloseHandle(m_mapping);
    if (m_file) CloseHandle(m_file);
    if (m_mutex) CloseHandle(m_mutex);
}

void Board::CatchUp() {
    const uint64_t now = GetTickCount64();
    if (!m_state->manualClock) chip::Elapse(m_state->chip, now - m_state->lastRealMs);
    // Moves on under the manual clock too; otherwise a return to real time would charge the chip
    // for the whole manual spell.
    m_state->lastRealMs = now;
}

void Board::Out(uint16_t port, uint8_t value) {
    if (!m_state) return;
    Guard guard(m_mutex);
    CatchUp();
    const uint32_t process = GetCurrentProcessId();
    if (IsConfigPort(port) && !m_state->chipAbsent) {
        // Counted before the write, while the owner is still the process that began the sequence.
        // The access goes through all the same: an interleaved write really disturbs the other
        // sequence.
        if (m_state->sequenceOwner != 0 && m_state->sequenceOwner != process) ++m_state->interleaved;
        chip::WritePort(m_state->chip, port, value);
        // A sequence is open from its first unlock key until the lock key.
        if (m_state->chip.unlockStage == 0) m_state->sequenceOwner = 0;
        else if (m_state->sequenceOwner == 0) m_state->sequenceOwner = process;
    }
    // The trace is a ring and traceTotal counts on past its size: with 1048576 slots, the access
    // that finds traceTotal at 1048576 overwrites slot 0. Other ports are recorded too, though
    // they never reach the chip.
    m_state->trace[m_state->traceTotal++ % kTraceCapacity] = {Direction::Write, value, port, process};
}

uint16_t Board::In(uint16_t port) {
    if (!m_state) return 0xFF;
    Guard guard(m_mutex);
    CatchUp();
    const uint32_t process = GetCurrentProcessId();
    uint8_t value = 0xFF;
    if (IsConfigPort(port) && !m_state->chipAbsent) {
        if (m_state->sequenceOwner != 0 && m_state->sequenceOwner != process) ++m_state->interleaved;
        value = chip::ReadPort(m_state->chip, port);
    }
    m_state->trace[m_state->traceTotal++ % kTraceCapacity] = {Direction::Read, value, port, process};
    // Bytes from 0x80 up gain a high byte of 0xFF: 0x87 comes back as 0xFF87, while 0x21 stays
    // 0x0021. The trace above keeps the plain byte.
    if (m_state->signExtend) return static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(value)));
    return value;
}

bool Board::DriverOpen() { return m_state && m_state->driverOpen != 0; }

void Board::CountLoad() {
    if (!m_state) return;
    Guard guard(m_mutex);
    ++m_state->loads;
}

void Board::CountDetach(bool byFreeLibrary) {
    if (!m_state) return;
    Guard guard(m_mutex);
    ++(byFreeLibrary ? m_state->freeLibraryUnloads : m_state->exitDetaches);
}

void Board::Reset() {
    if (!m_state) return;
    Guard guard(m_mutex);
    PowerOnBoard();
}

void Board::Reboot() {
    if (!m_state) return;
    Guard guard(m_mutex);
    // Time up to the restart still belongs to the old count, so a time-out due by now is recorded
    // and its status bit survives.
    CatchUp();
    chip::Restart(m_state->chip);
    // Restart has locked the chip, so no sequence is open any more.
    m_state->sequenceOwner = 0;
}

void Board::PowerOnBoard() {
    // Zero is the starting value of every switch except driverOpen: real clock, chip present, no
    // sign extension. Old trace entries stay in place, but a traceTotal of 0 hides them.
    ZeroMemory(m_state, offsetof(Shared, trace));
    chip::PowerOn(m_state->chip);
    m_state->driverOpen = 1;
    m_state->lastRealMs = GetTickCount64();
    m_state->version = kLayoutVersion;
    m_state->magic = kMagic;
}

uint8_t Board::Register(uint8_t device, uint8_t reg) {
    if (!m_state) return 0xFF;
    Guard guard(m_mutex);
    CatchUp();
    return chip::Register(m_state->chip, device, reg);
}

void Board::SetRegister(uint8_t device, uint8_t reg, uint8_t value) {
    if (!m_state) return;
    Guard guard(m_mutex);
    // Elapsed time is charged to the old register values before the new one lands. Unlike a write
    // through the ports, a raw counter write leaves the partly spent period running.
    CatchUp();
    chip::SetRegister(m_state->chip, device, reg, value);
}

chip::ChipState Board::Chip() {
    chip::ChipState copy = {};
    if (!m_state) return copy;
    Guard guard(m_mutex);
    CatchUp();
    return m_state->chip;
}

void Board::SetDriverOpen(bool open) {
    if (!m_state) return;
    Guard guard(m_mutex);
    m_state->driverOpen = open ? 1 : 0;
}

void Board::SetSignExtend(bool on) {
    if (!m_state) return;
    Guard guard(m_mutex);
    m_state->signExtend = on ? 1 : 0;
}

void Board::SetChipPresent(bool present) {
    if (!m_state) return;
    Guard guard(m_mutex);
    CatchUp();
    m_state->chipAbsent = present ? 0 : 1;
    // The chip keeps its unlock stage, so if it was left open, the next process to write a
    // configuration port without locking it becomes the owner.
    m_state->sequenceOwner = 0;
}

bool Board::ChipPresent() { return m_state && m_state->chipAbsent == 0; }

bool Board::SignExtend() { return m_state && m_state->signExtend != 0; }

Counters Board::GetCounters() {
    Counters counters = {};
    if (!m_state) return counters;
    Guard guard(m_mutex);
    // Catching up may itself cause a time-out, so it has to precede the copy of resets.
    CatchUp();
    counters.loads = m_state->loads;
    counters.freeLibraryUnloads = m_state->freeLibraryUnloads;
    counters.exitDetaches = m_state->exitDetaches;
    counters.resets = m_state->chip.resets;
    counters.interleaved = m_state->interleaved;
    counters.traceTotal = m_state->traceTotal;
    return counters;
}

std::vector<TraceEntry> Board::Trace() {
    std::vector<TraceEntry> entries;
    if (!m_state) return entries;
    Guard guard(m_mutex);
    const uint64_t total = m_state->traceTotal;
    // Entry numbers, not slots: with a total of 1048578 the oldest entry left is number 2, and the
    // loop runs through slot 1048575, then 0 and 1.
    const uint64_t first = total > kTraceCapacity ? total - kTraceCapacity : 0;
    entries.reserve(static_cast<size_t>(total - first));
    for (uint64_t i = first; i < total; ++i) entries.push_back(m_state->trace[i % kTraceCapacity]);
    return entries;
}

void Board::ClearTrace() {
    if (!m_state) return;
    Guard guard(m_mutex);
    m_state->traceTotal = 0;
    m_state->interleaved = 0;
}

void Board::SetManualClock(bool manual) {
    if (!m_state) return;
    Guard guard(m_mutex);
    // Settles time under the old mode before the switch: real time so far is charged to the chip,
    // manual time is not.
    CatchUp();
    m_state->manualClock = manual ? 1 : 0;
}

bool Board::ManualClock() { return m_state && m_state->manualClock != 0; }

void Board::Advance(uint64_t milliseconds) {
    if (!m_state) return;
    Guard guard(m_mutex);
    CatchUp();
    if (m_state->manualClock) chip::Elapse(m_state->chip, milliseconds);
}

}  // namespace simboard
