// The nine register operations: rows of one table run by one sequence frame.
#include <stdint.h>

#include "ConfigSpace.h"
#include "IsaBusLock.h"
#include "LibraryLock.h"
#include "PortProvider.h"
#include "Tarrow_WDT.h"

namespace {

enum class Access { Read, Modify, Write };

struct RegisterOperation {
    uint8_t reg;
    uint8_t mask;           // the bits read, or changed by Modify
    Access access;
    unsigned maxArgument;   // tested as unsigned, so negative arguments are refused
};

const RegisterOperation kGetActive      = {0x30, 0x01, Access::Read, 0};
const RegisterOperation kSetActive      = {0x30, 0x01, Access::Modify, 1};
const RegisterOperation kGetCountMode   = {0xF0, 0x08, Access::Read, 0};
const RegisterOperation kSetCountMode   = {0xF0, 0x08, Access::Modify, 1};
const RegisterOperation kGetCounter     = {0xF1, 0xFF, Access::Read, 0};
const RegisterOperation kSetCounter     = {0xF1, 0xFF, Access::Write, 255};
const RegisterOperation kSetTrigger     = {0xF2, 0x20, Access::Modify, 1};
const RegisterOperation kGetStatus      = {0xF2, 0x10, Access::Read, 0};
const RegisterOperation kSetStatusClear = {0xF2, 0x10, Access::Modify, 1};

// The masked bits shifted down to bit 0. Only the byte's own bits count: a
// provider that sign-extends 0xFF must not turn the counter 255 into -1.
int FieldValue(int byte, uint8_t mask) {
    const int lowestBit = mask & -mask;
    return (byte & mask) / lowestBit;
}

int Execute(const RegisterOperation &op, int argument) {
    LibraryLock threads;
    if (!EnsureLibraryReady()) return WDT_ERROR_NOT_READY;
    if (static_cast<unsigned>(argument) > op.maxArgument) return WDT_ERROR_OUT_OF_RANGE;

    IsaBusLock bus;
    // Unlocked, our index writes could land inside another program's open
    // sequence, in another device's registers: leave the chip alone.
    if (!bus.Held()) return WDT_ERROR_NOT_READY;
    ConfigSpace::Enter();
    ConfigSpace::SelectDevice(ConfigSpace::kWatchdogDevice);
    int result = WDT_SUCCESS;
    switch (op.access) {
    case Access::Read:
        result = FieldValue(ConfigSpace::Read(op.reg), op.mask);
        break;
    case Access::Modify: {
        const uint8_t old = static_cast<uint8_t>(ConfigSpace::Read(op.reg));
        const uint8_t updated = argument ? static_cast<uint8_t>(old | op.mask)
                                         : static_cast<uint8_t>(old & ~op.mask);
        ConfigSpace::Write(op.reg, updated);
        break;
    }
    case Access::Write:
        ConfigSpace::Write(op.reg, static_cast<uint8_t>(argument));
        break;
    }
    ConfigSpace::Exit();
    return result;
}

}  // namespace

extern "C" {
int __cdecl WDT_Get_Active(void) { return Execute(kGetActive, 0); }
int __cdecl WDT_Set_Active(int active) { return Execute(kSetActive, active); }
int __cdecl WDT_Get_Count_Mode(void) { return Execute(kGetCountMode, 0); }
int __cdecl WDT_Set_Count_Mode(int mode) { return Execute(kSetCountMode, mode); }
int __cdecl WDT_Get_Counter(void) { return Execute(kGetCounter, 0); }
int __cdecl WDT_Set_Counter(int counter) { return Execute(kSetCounter, counter); }
int __cdecl WDT_Set_Trigger(void) { return Execute(kSetTrigger, 1); }
int __cdecl WDT_Get_Status(void) { return Execute(kGetStatus, 0); }
int __cdecl WDT_Set_Status_Clear(void) { return Execute(kSetStatusClear, 0); }
}
