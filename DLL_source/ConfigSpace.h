// One configuration sequence on the chip: unlock, select the logical device,
// register accesses, lock. Every access goes through the port routines.
#pragma once

#include <stdint.h>

#include "ChipRegisters.h"
#include "PortProvider.h"

namespace ConfigSpace {

inline void Enter() {
    PortWriteByte(ChipRegisters::kIndexPort, ChipRegisters::kUnlockKey);
    PortWriteByte(ChipRegisters::kIndexPort, ChipRegisters::kUnlockKey);
}

inline void Exit() { PortWriteByte(ChipRegisters::kIndexPort, ChipRegisters::kLockKey); }

inline void Select(uint8_t reg) { PortWriteByte(ChipRegisters::kIndexPort, reg); }

inline int Read(uint8_t reg) {
    Select(reg);
    return PortReadByte(ChipRegisters::kDataPort);
}

inline void Write(uint8_t reg, uint8_t value) {
    Select(reg);
    PortWriteByte(ChipRegisters::kDataPort, value);
}

inline void SelectDevice(uint8_t device) { Write(ChipRegisters::kDeviceSelectRegister, device); }

}  // namespace ConfigSpace
