// One configuration sequence on the chip: unlock (Enter), select the logical
// device, register accesses, lock (Exit). Every access goes through the port
// provider it is given; whoever runs the sequence decides about the ISA-bus
// lock (IsaBusLock).
#pragma once

#include <stdint.h>

#include "ChipRegisters.h"
#include "PortProvider.h"

class ConfigSpace {
public:
    explicit ConfigSpace(const PortProvider &ports) : m_ports(ports) {}

    void Enter() const {
        m_ports.WriteByte(ChipRegisters::kIndexPort, ChipRegisters::kUnlockKey);
        m_ports.WriteByte(ChipRegisters::kIndexPort, ChipRegisters::kUnlockKey);
    }

    void Exit() const { m_ports.WriteByte(ChipRegisters::kIndexPort, ChipRegisters::kLockKey); }

    void Select(uint8_t reg) const { m_ports.WriteByte(ChipRegisters::kIndexPort, reg); }

    int Read(uint8_t reg) const {
        Select(reg);
        return m_ports.ReadByte(ChipRegisters::kDataPort);
    }

    void Write(uint8_t reg, uint8_t value) const {
        Select(reg);
        m_ports.WriteByte(ChipRegisters::kDataPort, value);
    }

    void SelectDevice(uint8_t device) const { Write(ChipRegisters::kDeviceSelectRegister, device); }

    // The chip's ID: high byte, then low byte (the revision).
    uint16_t ReadId() const {
        const int high = Read(ChipRegisters::kChipIdHighRegister) & 0xFF;
        const int low = Read(ChipRegisters::kChipIdLowRegister) & 0xFF;
        return static_cast<uint16_t>(high << 8 | low);
    }

private:
    const PortProvider &m_ports;
};
