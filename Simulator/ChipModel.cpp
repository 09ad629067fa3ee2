/*
 * Models the chip as a register file behind an index port and a data port. Writes pass the key
 * sequence in WritePort, then WriteData applies the side effects of the watchdog's counter and
 * status registers. Time moves only through Elapse, which shares countElapsedMs with those writes.
 * PowerOn must fill a state before its first use.
 */
#include "ChipModel.h"

#include <string.h>

namespace chip {

namespace {

// Registers below 0x30 resolve before the device is checked, so they work with any device number.
// Others are stored from offset 0: 0xF1 lies at 0xC1 of its device's row.
uint8_t *DeviceRegister(ChipState &state, uint8_t device, uint8_t reg) {
    if (reg < kFirstDeviceRegister) return &state.global[reg];
    if (device >= kDeviceCount) return nullptr;
    return &state.device[device][reg - kFirstDeviceRegister];
}

uint8_t &Watchdog(ChipState &state, uint8_t reg) {
    return state.device[kWatchdogDevice][reg - kFirstDeviceRegister];
}

// The watchdog fires: status set, counter spent, one board reset.
void TimeOut(ChipState &state) {
    Watchdog(state, kStatusRegister) |= kTimeoutBit;
    Watchdog(state, kCounterRegister) = 0;
    state.countElapsedMs = 0;
    ++state.resets;
}

bool Counting(ChipState &state) {
    return (Watchdog(state, kActiveRegister) & kActiveBit) && Watchdog(state, kCounterRegister) > 0;
}

uint64_t CountPeriodMs(ChipState &state) {
    return (Watchdog(state, kModeRegister) & kMinuteBit) ? 60000 : 1000;
}

bool IsChipId(uint8_t reg) { return reg == kChipIdHigh || reg == kChipIdLow; }

void WriteData(ChipState &state, uint8_t value) {
    const uint8_t device = state.global[kDeviceSelect];
    uint8_t *reg = DeviceRegister(state, device, state.index);
    if (!reg || IsChipId(state.index)) return;
    if (device == kWatchdogDevice && state.index == kCounterRegister) {
        *reg = value;  // reload; 0 stops the count
        // A reload starts a full period; the part already spent on the old count is dropped.
        state.countElapsedMs = 0;
    } else if (device == kWatchdogDevice && state.index == kStatusRegister) {
        *reg = static_cast<uint8_t>(value & ~kTriggerBit);  // trigger reads back 0
        // The store comes first because TimeOut ORs its bit into the register: writing 0x20 stores
        // 0, then leaves 0x10. Writing 0 clears the time-out bit.
        if (value & kTriggerBit) TimeOut(state);
    } else {
        *reg = value;
    }
}

}  // namespace

void PowerOn(ChipState &state) {
    memset(&state, 0, sizeof state);
    state.global[kChipIdHigh] = static_cast<uint8_t>(kChipId >> 8);
    state.global[kChipIdLow] = static_cast<uint8_t>(kChipId & 0xFF);
}

void Restart(ChipState &state) {
    // Both values are saved first because PowerOn zeroes the whole state.
    const uint8_t kept = Watchdog(state, kStatusRegister) & kTimeoutBit;
    const uint32_t resets = state.resets;
    PowerOn(state);
    Watchdog(state, kStatusRegister) = kept;
    state.resets = resets;
}

bool IsOpen(const ChipState &state) { return state.unlockStage == 2; }

void WritePort(ChipState &state, uint16_t port, uint8_t value) {
    if (port == kIndexPort) {
        if (IsOpen(state)) {
            if (value == kLockKey) state.unlockStage = 0;
            else state.index = value;
        } else {
            // Two unlock keys in a row open the chip; another value in between starts over. Once
            // open, 0x87 is an ordinary index.
            state.unlockStage = value == kUnlockKey ? static_cast<uint8_t>(state.unlockStage + 1) : 0;
        }
    } else if (port == kDataPort && IsOpen(state)) {
        WriteData(state, value);
    }
}

uint8_t ReadPort(ChipState &state, uint16_t port) {
    if (port != kDataPort || !IsOpen(state)) return 0xFF;
    return Register(state, state.global[kDeviceSelect], state.index);
}

// Consumes the time one count at a time. With counter 2, seconds and 300 ms already spent, 2000 ms
// uses 700 for the first count and 1000 for the second, which times out; the last 300 ms are
// dropped as the count has stopped. Nothing reloads the counter here, so even a huge time ends
// within 255 counts.
void Elapse(ChipState &state, uint64_t milliseconds) {
    while (milliseconds > 0) {
        if (!Counting(state)) {
            state.countElapsedMs = 0;
            return;
        }
        const uint64_t period = CountPeriodMs(state);
        // After a switch from minutes to seconds a count may be overdue: it
        // falls on the next millisecond.
        if (state.countElapsedMs >= period) state.countElapsedMs = period - 1;
        const uint64_t needed = period - state.countElapsedMs;
        if (milliseconds < needed) {
            state.countElapsedMs += milliseconds;
            return;
        }
        milliseconds -= needed;
        state.countElapsedMs = 0;
        if (--Watchdog(state, kCounterRegister) == 0) TimeOut(state);
    }
}

uint8_t Register(const ChipState &state, uint8_t device, uint8_t reg) {
    const uint8_t *value = DeviceRegister(const_cast<ChipState &>(state), device, reg);
    return value ? *value : 0xFF;
}

void SetRegister(ChipState &state, uint8_t device, uint8_t reg, uint8_t value) {
    if (uint8_t *target = DeviceRegister(state, device, reg)) *target = value;
}

}  // namespace chip
