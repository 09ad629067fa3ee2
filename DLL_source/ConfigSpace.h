// One configuration sequence on the chip: unlock, select the logical device,
// register accesses, lock. Every access goes through the guarded port routines.
#pragma once

#include <stdint.h>

#include "PortProvider.h"

namespace ConfigSpace {

const uint16_t kIndexPort = 0x2E;
const uint16_t kDataPort = 0x2F;
const uint8_t kUnlockKey = 0x87;
const uint8_t kLockKey = 0xAA;
const uint8_t kDeviceSelectRegister = 0x07;
const uint8_t kWatchdogDevice = 8;

inline void Enter() {
    PortWriteByte(kIndexPort, kUnlockKey);
    PortWriteByte(kIndexPort, kUnlockKey);
}

inline void Exit() { PortWriteByte(kIndexPort, kLockKey); }

inline void Select(uint8_t reg) { PortWriteByte(kIndexPort, reg); }

inline int Read(uint8_t reg) {
    Select(reg);
    return PortReadByte(kDataPort);
}

inline void Write(uint8_t reg, uint8_t value) {
    Select(reg);
    PortWriteByte(kDataPort, value);
}

inline void SelectDevice(uint8_t device) { Write(kDeviceSelectRegister, device); }

}  // namespace ConfigSpace
