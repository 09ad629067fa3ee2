// The configuration chip as the library programs it: its ports and keys, and
// the watchdog device's registers and bits. Every number the library sends to
// the chip is named here.
#pragma once

#include <stdint.h>

namespace ChipRegisters {

// Configuration space.
const uint16_t kIndexPort = 0x2E;
const uint16_t kDataPort = 0x2F;
const uint8_t kUnlockKey = 0x87;  // written twice
const uint8_t kLockKey = 0xAA;
const uint8_t kDeviceSelectRegister = 0x07;

// The chip's ID, in global registers that read the same whatever device is selected.
const uint8_t kChipIdHighRegister = 0x20;
const uint8_t kChipIdLowRegister = 0x21;
// What the ID reads when no chip answers at the index port: a bus with
// nothing on it reads 0xFF, and some boards pull it to 0.
const uint16_t kNoChipFloating = 0xFFFF;
const uint16_t kNoChipGrounded = 0x0000;
inline bool ChipAnswers(uint16_t id) { return id != kNoChipFloating && id != kNoChipGrounded; }

// Logical device 8: the watchdog.
const uint8_t kWatchdogDevice = 8;

const uint8_t kActivationRegister = 0x30;
const uint8_t kDeviceActiveBit = 0x01;

const uint8_t kModeRegister = 0xF0;
const uint8_t kMinuteUnitBit = 0x08;  // set: counts minutes; clear: seconds

const uint8_t kCounterRegister = 0xF1;  // whole byte; 0 stops the watchdog

const uint8_t kControlStatusRegister = 0xF2;
const uint8_t kTimeoutStatusBit = 0x10;
const uint8_t kForceTimeoutBit = 0x20;

}  // namespace ChipRegisters
