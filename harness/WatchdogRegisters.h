// The watchdog's registers and bits by the chip model's names, and register
// contents made from them, so that no test spells one as a number. Plain
// C++: the chip model's native tests use it too.
#pragma once

#include <stdint.h>

#include "ChipModel.h"

namespace testsupport {

using chip::kWatchdogDevice;

using chip::kActiveRegister;
using chip::kCounterRegister;
using chip::kModeRegister;
using chip::kStatusRegister;

using chip::kActiveBit;
using chip::kMinuteBit;
using chip::kTimeoutBit;
using chip::kTriggerBit;

const uint8_t kAllBits = 0xFF;

// Every bit but `bits`.
constexpr uint8_t AllBut(unsigned bits) { return static_cast<uint8_t>(~bits & kAllBits); }

// The bits that none of the watchdog's registers uses, ones among zeros: set
// beside the watchdog's own bit, they show that an operation keeps what is
// not its own, neither clearing nor setting them.
const uint8_t kUnusedBits = AllBut(kActiveBit | kMinuteBit | kTimeoutBit | kTriggerBit);

}  // namespace testsupport
