// The configuration chip as plain data and rules, with no Windows calls:
// key sequence, index/data ports, logical devices and the watchdog device.
// The state is plain old data so that it can live in shared memory.
#pragma once

#include <stdint.h>

namespace chip {

const uint16_t kIndexPort = 0x2E;
const uint16_t kDataPort = 0x2F;
const uint8_t kUnlockKey = 0x87;
const uint8_t kLockKey = 0xAA;
const uint8_t kDeviceSelect = 0x07;
// The chip's identity: read-only global registers, whatever device is selected.
const uint8_t kChipIdHigh = 0x20;
const uint8_t kChipIdLow = 0x21;
// The simulated chip's ID, as the two registers read it.
const uint16_t kChipId = 0x5A21;
const uint8_t kFirstDeviceRegister = 0x30;
const unsigned kDeviceCount = 16;

// Watchdog, logical device 8.
const uint8_t kWatchdogDevice = 8;
const uint8_t kActiveRegister = 0x30;   // bit 0
const uint8_t kModeRegister = 0xF0;     // bit 3: minute unit
const uint8_t kCounterRegister = 0xF1;
const uint8_t kStatusRegister = 0xF2;   // bit 4 time-out status, bit 5 trigger
const uint8_t kActiveBit = 0x01;
const uint8_t kMinuteBit = 0x08;
const uint8_t kTimeoutBit = 0x10;
const uint8_t kTriggerBit = 0x20;

struct ChipState {
    uint8_t global[kFirstDeviceRegister];                       // 0x00..0x2F
    uint8_t device[kDeviceCount][0x100 - kFirstDeviceRegister];  // 0x30..0xFF
    uint8_t unlockStage;  // 0 locked, 1 one key seen, 2 open
    uint8_t index;
    uint8_t reserved[2];
    uint32_t resets;          // time-out events: each one resets a real board
    uint64_t countElapsedMs;  // time spent toward the next count
};

// Every register 0, the ID registers holding kChipId.
void PowerOn(ChipState &state);
// A restart of the machine, such as the one a time-out causes: the chip
// returns to its power-on state, count stopped and configuration locked, but
// keeps the time-out status bit, as the real chip does, so that software
// started after the reboot can tell that the watchdog caused it. The count of
// time-outs so far stays too: it belongs to the board, not to the chip.
void Restart(ChipState &state);
bool IsOpen(const ChipState &state);

// Port accesses as the bus sees them. Reads of other ports give 0xFF.
void WritePort(ChipState &state, uint16_t port, uint8_t value);
uint8_t ReadPort(ChipState &state, uint16_t port);

// Lets time pass: the watchdog counts down while active with a counter above 0.
void Elapse(ChipState &state, uint64_t milliseconds);

// Raw register access for tools and tests: no side effects, no key needed.
// Registers below 0x30 are global whatever the device; devices beyond the
// modelled ones read 0xFF.
uint8_t Register(const ChipState &state, uint8_t device, uint8_t reg);
void SetRegister(ChipState &state, uint8_t device, uint8_t reg, uint8_t value);

}  // namespace chip
