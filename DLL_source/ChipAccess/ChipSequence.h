// One configuration sequence as every binary runs it: the ISA-bus lock
// waited for, the chip unlocked, and at the end of the scope locked again
// before the bus is let go. The library's operations and the tool's own
// reads (the chip's ID) both go through it, so the order is written once.
#pragma once

#include "ConfigSpace.h"
#include "IsaBusLock.h"
#include "PortProvider.h"

class ChipSequence {
public:
    explicit ChipSequence(const PortProvider &ports) : m_chip(ports) {
        if (m_bus.Held()) m_chip.Enter();
    }
    ~ChipSequence() {
        if (m_bus.Held()) m_chip.Exit();
    }
    ChipSequence(const ChipSequence &) = delete;
    ChipSequence &operator=(const ChipSequence &) = delete;

    // False when another program kept the bus for the whole wait: no port
    // was touched, and the chip must be left alone.
    bool Held() const { return m_bus.Held(); }
    // Only while Held.
    const ConfigSpace &Chip() const { return m_chip; }

private:
    IsaBusLock m_bus;  // first in, last out: the lock outlives the sequence
    const ConfigSpace m_chip;
};
