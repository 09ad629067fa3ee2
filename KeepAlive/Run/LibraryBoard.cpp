#include "KeepAlive/Run/LibraryBoard.h"

#include <windows.h>

#include "ChipRegisters.h"
#include "ChipSequence.h"
#include "ConfigSpace.h"
#include "PortProvider.h"
#include "ToolBase/System/LibraryResult.h"
#include "Tarrow_WDT.h"
#include "ToolBase/Texts/ResultMessages.h"

namespace cli {

namespace {

unsigned long long MonotonicMs() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<unsigned long long>(now.QuadPart / frequency.QuadPart * 1000 +
                                           now.QuadPart % frequency.QuadPart * 1000 / frequency.QuadPart);
}

}  // namespace

template <typename Call>
int LibraryBoard::Timed(Call call) {
    const unsigned long long start = MonotonicMs();
    const int result = Explained(call());
    const unsigned long long took = MonotonicMs() - start;
    if (result != kResultBusBusy && took > m_longestWaitMs) m_longestWaitMs = took;
    return result;
}

// Never a moment with a shorter count than either side: a longer unit goes
// before the counter, a shorter one after it.
int LibraryBoard::WriteCount(CountUnit current, CountUnit unit, unsigned counter) {
    int result = WDT_SUCCESS;
    if (unit > current) result = Timed([&] { return WDT_Set_Count_Mode(unit); });
    if (result == WDT_SUCCESS) result = Timed([&] { return WDT_Set_Counter(static_cast<int>(counter)); });
    if (result == WDT_SUCCESS && unit < current) result = Timed([&] { return WDT_Set_Count_Mode(unit); });
    return result;
}

// The board may still be counting what an earlier keep-alive left, in either
// unit: the unit it counts in decides the order, so that a minute left on a
// board armed for 30 s is never read as a second.
int LibraryBoard::Arm(const KeepAlivePlan &plan) {
    const int current = Timed([] { return WDT_Get_Count_Mode(); });
    if (IsFailureResult(current)) return current;
    int result = WriteCount(current == kUnitMinute ? kUnitMinute : kUnitSecond, plan.unit, plan.counter);
    if (result == WDT_SUCCESS) result = Timed([] { return WDT_Set_Active(1); });
    return result;
}

int LibraryBoard::Feed(unsigned counter) {
    return Timed([&] { return WDT_Set_Counter(static_cast<int>(counter)); });
}

int LibraryBoard::ReadPlan(PlanFinding &found) {
    const int active = Timed([] { return WDT_Get_Active(); });
    if (IsFailureResult(active)) return active;
    const int unit = Timed([] { return WDT_Get_Count_Mode(); });
    if (IsFailureResult(unit)) return unit;
    found = {active, unit};
    return WDT_SUCCESS;
}

// Both are tried, so that a failing one still lets the other be put back.
int LibraryBoard::RestorePlan(const KeepAlivePlan &plan, const PlanFinding &found) {
    int result = WDT_SUCCESS;
    if (found.unit != plan.unit) result = Timed([&] { return WDT_Set_Count_Mode(plan.unit); });
    if (found.active != 1) {
        const int active = Timed([] { return WDT_Set_Active(1); });
        if (result == WDT_SUCCESS) result = active;
    }
    return result;
}

int LibraryBoard::Leave(CountUnit current, CountUnit unit, unsigned counter) {
    return WriteCount(current, unit, counter);
}

int LibraryBoard::ReadCounter(unsigned &counter) {
    const int read = Timed([] { return WDT_Get_Counter(); });
    if (IsFailureResult(read)) return read;
    counter = static_cast<unsigned>(read);
    return WDT_SUCCESS;
}

int LibraryBoard::ReadTimedOut(bool &timedOut) {
    const int status = Timed([] { return WDT_Get_Status(); });
    if (IsFailureResult(status)) return status;
    timedOut = status == 1;
    return WDT_SUCCESS;
}

int LibraryBoard::ClearTimedOut() {
    return Timed([] { return WDT_Set_Status_Clear(); });
}

// No export reads the ID: the provider found where the library finds it,
// and the library's own sequence under the bus lock.
int LibraryBoard::ReadChipId(unsigned &id) {
    PortProvider ports;
    if (!ports.Open(reinterpret_cast<const void *>(&WDT_Set_Counter))) {
        ports.Release();
        return WDT_ERROR_NOT_READY;
    }
    int result = kResultBusBusy;
    {
        const ChipSequence sequence(ports);
        if (sequence.Held()) {
            id = sequence.Chip().ReadId();
            result = WDT_SUCCESS;
        }
    }
    ports.Release();
    return result;
}

unsigned long long LibraryBoard::TakeLongestBusWaitMs() {
    const unsigned long long longest = m_longestWaitMs;
    m_longestWaitMs = 0;
    return longest;
}

// The same binding and sequence as the library's own counter write, found
// where the library finds its provider, but without the bus lock: one
// plain write of the counter register.
int LibraryBoard::FeedOutsideLock(unsigned counter) {
    PortProvider ports;
    if (!ports.Open(reinterpret_cast<const void *>(&WDT_Set_Counter))) {
        ports.Release();
        return WDT_ERROR_NOT_READY;
    }
    const ConfigSpace chip(ports);
    chip.Enter();
    chip.SelectDevice(ChipRegisters::kWatchdogDevice);
    chip.Write(ChipRegisters::kCounterRegister, static_cast<uint8_t>(counter));
    chip.Exit();
    ports.Release();
    return WDT_SUCCESS;
}

}  // namespace cli
