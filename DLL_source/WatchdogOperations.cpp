// The nine register operations: rows of one table run by one sequence frame.
#include <windows.h>
#include <stdint.h>

#include "ChipRegisters.h"
#include "ChipSequence.h"
#include "LibraryLock.h"
#include "LibraryProvider.h"
#include "Tarrow_WDT.h"

namespace {

using namespace ChipRegisters;

// What a row does to its register's bits.
enum class Access {
    Read,              // returns the bits, shifted down to bit 0
    SetBits,           // read-modify-write: the bits set
    ClearBits,         // read-modify-write: the bits cleared
    BitFromArgument,   // read-modify-write: set for 1, cleared for 0; other arguments refused
    ByteFromArgument,  // plain write of the argument, 0 to 255, without reading first
};

struct RegisterOperation {
    uint8_t reg;
    uint8_t bits;
    Access access;
};

const RegisterOperation kGetActive      = {kActivationRegister, kDeviceActiveBit, Access::Read};
const RegisterOperation kSetActive      = {kActivationRegister, kDeviceActiveBit, Access::BitFromArgument};
const RegisterOperation kGetCountMode   = {kModeRegister, kMinuteUnitBit, Access::Read};
const RegisterOperation kSetCountMode   = {kModeRegister, kMinuteUnitBit, Access::BitFromArgument};
const RegisterOperation kGetCounter     = {kCounterRegister, 0xFF, Access::Read};
const RegisterOperation kSetCounter     = {kCounterRegister, 0xFF, Access::ByteFromArgument};
const RegisterOperation kSetTrigger     = {kControlStatusRegister, kForceTimeoutBit, Access::SetBits};
const RegisterOperation kGetStatus      = {kControlStatusRegister, kTimeoutStatusBit, Access::Read};
const RegisterOperation kSetStatusClear = {kControlStatusRegister, kTimeoutStatusBit, Access::ClearBits};

// The largest argument a row takes; tested as unsigned, so negative ones are refused.
unsigned MaxArgument(Access access) {
    switch (access) {
    case Access::BitFromArgument: return 1;
    case Access::ByteFromArgument: return 255;
    default: return 0;  // rows without an argument get 0 from their export
    }
}

// The masked bits shifted down to bit 0. Only the byte's own bits count: a
// provider that sign-extends 0xFF must not turn the counter 255 into -1.
int FieldValue(int byte, uint8_t bits) {
    const int lowestBit = bits & -bits;
    return (byte & bits) / lowestBit;
}

uint8_t Modified(uint8_t old, uint8_t bits, bool set) {
    return set ? static_cast<uint8_t>(old | bits) : static_cast<uint8_t>(old & ~bits);
}

// -1 for both causes; the thread's last error tells them apart.
int NotReady(unsigned long why) {
    SetLastError(why);
    return WDT_ERROR_NOT_READY;
}

int Execute(const RegisterOperation &op, int argument) {
    LibraryLock threads;
    if (!EnsureLibraryReady()) return NotReady(ERROR_NOT_READY);
    if (static_cast<unsigned>(argument) > MaxArgument(op.access)) return WDT_ERROR_OUT_OF_RANGE;

    const ChipSequence sequence(LibraryPorts());
    // Unlocked, our index writes could land inside another program's open
    // sequence, in another device's registers: leave the chip alone.
    if (!sequence.Held()) return NotReady(ERROR_BUSY);
    const ConfigSpace &chip = sequence.Chip();
    chip.SelectDevice(kWatchdogDevice);
    int result = WDT_SUCCESS;
    switch (op.access) {
    case Access::Read:
        result = FieldValue(chip.Read(op.reg), op.bits);
        break;
    case Access::SetBits:
    case Access::ClearBits:
    case Access::BitFromArgument: {
        const bool set = op.access == Access::SetBits || (op.access == Access::BitFromArgument && argument == 1);
        const uint8_t old = static_cast<uint8_t>(chip.Read(op.reg));
        chip.Write(op.reg, Modified(old, op.bits, set));
        break;
    }
    case Access::ByteFromArgument:
        chip.Write(op.reg, static_cast<uint8_t>(argument));
        break;
    }
    return result;  // the sequence locks the chip, then lets the bus go
}

}  // namespace

extern "C" {
int __cdecl WDT_Get_Active(void) { return Execute(kGetActive, 0); }
int __cdecl WDT_Set_Active(int active) { return Execute(kSetActive, active); }
int __cdecl WDT_Get_Count_Mode(void) { return Execute(kGetCountMode, 0); }
int __cdecl WDT_Set_Count_Mode(int mode) { return Execute(kSetCountMode, mode); }
int __cdecl WDT_Get_Counter(void) { return Execute(kGetCounter, 0); }
int __cdecl WDT_Set_Counter(int counter) { return Execute(kSetCounter, counter); }
int __cdecl WDT_Set_Trigger(void) { return Execute(kSetTrigger, 0); }
int __cdecl WDT_Get_Status(void) { return Execute(kGetStatus, 0); }
int __cdecl WDT_Set_Status_Clear(void) { return Execute(kSetStatusClear, 0); }
}
