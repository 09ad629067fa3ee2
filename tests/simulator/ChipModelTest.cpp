// The chip model on its own: key sequence, closed space, device selection,
// countdown, trigger and status.
#include <gtest/gtest.h>

#include <vector>

#include "ChipModel.h"
#include "WatchdogRegisters.h"

using namespace testsupport;
using chip::kDataPort;
using chip::kDeviceSelect;
using chip::kIndexPort;
using chip::kLockKey;
using chip::kUnlockKey;

namespace {

// Exercises the chip model as plain functions on a ChipState, with no board, provider or real time
// involved. Writes through the ports follow one path: the unlock key twice, the device number, the
// register's index, the data, then the lock key. Checks mostly go round the ports with
// chip::Register, which also answers while the configuration space is closed. Time passes only
// through chip::Elapse, in milliseconds, and state.resets counts the time-outs that result.
class ChipModelTest : public ::testing::Test {
protected:
    void SetUp() override { chip::PowerOn(state); }
    void Index(uint8_t value) { chip::WritePort(state, kIndexPort, value); }
    void Data(uint8_t value) { chip::WritePort(state, kDataPort, value); }
    uint8_t Data() { return chip::ReadPort(state, kDataPort); }
    // The two keys must follow each other directly; another index write between them starts the
    // sequence over.
    void Unlock() { Index(kUnlockKey); Index(kUnlockKey); }
    // Leaves the index on the device-select register, so a caller must write a new index before
    // its next Data, or it would change the device again.
    void SelectDevice(uint8_t device) {
        Index(kDeviceSelect);
        Data(device);
    }
    // Through the ports, as the library writes it.
    void WriteWatchdog(uint8_t reg, uint8_t value) {
        Unlock();
        SelectDevice(kWatchdogDevice);
        Index(reg);
        Data(value);
        // Closes the space, so every call starts from the locked state, as a separate operation of
        // the library would.
        Index(kLockKey);
    }
    uint8_t Watchdog(uint8_t reg) { return chip::Register(state, kWatchdogDevice, reg); }

    chip::ChipState state;
};

}  // namespace

TEST_F(ChipModelTest, KeySequenceOpensAndLockKeyCloses) {
    const uint8_t kOther = 0x55;  // neither key
    // The rows fix how the keys are counted: a foreign byte before the pair does no harm, one
    // inside it breaks it, and after the lock key one unlock key is not enough to open again.
    const struct {
        std::vector<uint8_t> indexWrites;
        bool open;
    } cases[] = {
        {{kUnlockKey, kUnlockKey}, true},
        {{kUnlockKey}, false},
        {{kUnlockKey, kOther, kUnlockKey}, false},
        {{kOther, kUnlockKey, kUnlockKey}, true},
        {{kUnlockKey, kUnlockKey, kLockKey}, false},
        {{kUnlockKey, kUnlockKey, kDeviceSelect, kUnlockKey}, true},  // open: the key is just an index then
        {{kUnlockKey, kUnlockKey, kLockKey, kUnlockKey}, false},
    };
    for (const auto &c : cases) {
        // Each row needs a fresh chip, as the row before may have left it open or halfway through
        // the keys.
        chip::PowerOn(state);
        for (uint8_t value : c.indexWrites) Index(value);
        EXPECT_EQ(c.open, chip::IsOpen(state)) << "after " << c.indexWrites.size() << " writes";
    }
}

TEST_F(ChipModelTest, ClosedSpaceIgnoresWritesAndReadsFF) {
    // Selects the watchdog device directly, because the closed space would ignore a selection
    // through the ports. The read after Unlock relies on it.
    chip::SetRegister(state, 0, kDeviceSelect, kWatchdogDevice);
    chip::SetRegister(state, kWatchdogDevice, kCounterRegister, 0x12);
    Index(kCounterRegister);
    Data(0x99);
    EXPECT_EQ(0xFF, Data());
    EXPECT_EQ(0x12, Watchdog(kCounterRegister));
    EXPECT_EQ(0xFF, chip::ReadPort(state, 0x80)) << "other ports read 0xFF";
    Unlock();
    EXPECT_EQ(0xFF, chip::ReadPort(state, kIndexPort)) << "the index port is write-only";
    // The index written while the space was closed was ignored, so it has to be written again
    // before the read.
    Index(kCounterRegister);
    EXPECT_EQ(0x12, Data());
}

TEST_F(ChipModelTest, DeviceRegistersFollowTheSelection) {
    // The same counter register gets 0x33 in one device and 0x88 in the other, and both must
    // survive. Register 0x25 lies in the global range and has one value for all devices.
    const uint8_t kOtherDevice = 3, kGlobalRegister = 0x25;
    Unlock();
    SelectDevice(kOtherDevice);
    Index(kCounterRegister);
    Data(0x33);
    SelectDevice(kWatchdogDevice);
    Index(kCounterRegister);
    Data(0x88);
    Index(kGlobalRegister);  // global registers do not depend on the device
    Data(0x5A);
    Index(kLockKey);
    EXPECT_EQ(0x33, chip::Register(state, kOtherDevice, kCounterRegister));
    EXPECT_EQ(0x88, chip::Register(state, kWatchdogDevice, kCounterRegister));
    // Written while the watchdog device was selected, yet read back through the other one.
    EXPECT_EQ(0x5A, chip::Register(state, kOtherDevice, kGlobalRegister));
    EXPECT_EQ(0xFF, chip::Register(state, 200, kCounterRegister)) << "an unmodelled device reads 0xFF";
}

// The ID is read in configuration mode whatever device is selected, and no
// write through the ports changes it; a restart keeps it.
TEST_F(ChipModelTest, AnswersItsIdInEveryDeviceAndKeepsIt) {
    const uint8_t high = static_cast<uint8_t>(chip::kChipId >> 8), low = static_cast<uint8_t>(chip::kChipId & 0xFF);
    // An absent chip reads as 0xFFFF on the board, so a model with that ID could not be told from
    // no chip at all.
    EXPECT_NE(0xFFFF, chip::kChipId);
    EXPECT_NE(0x0000, chip::kChipId);
    Index(chip::kChipIdHigh);
    EXPECT_EQ(0xFF, Data()) << "locked: nothing answers";
    for (const uint8_t device : {uint8_t(0), kWatchdogDevice, uint8_t(3)}) {
        Unlock();
        SelectDevice(device);
        Index(chip::kChipIdHigh);
        EXPECT_EQ(high, Data()) << "device " << int(device);
        // Tries to overwrite the ID byte, with 0x00 here and 0xFF for the low byte; the next pass
        // of the loop and the checks after it would see a change.
        Data(0x00);
        Index(chip::kChipIdLow);
        EXPECT_EQ(low, Data()) << "device " << int(device);
        Data(0xFF);
        Index(kLockKey);
    }
    EXPECT_EQ(high, chip::Register(state, 0, chip::kChipIdHigh)) << "the ID registers take no writes";
    EXPECT_EQ(low, chip::Register(state, 0, chip::kChipIdLow));
    chip::Restart(state);
    EXPECT_EQ(high, chip::Register(state, 0, chip::kChipIdHigh));
    EXPECT_EQ(low, chip::Register(state, 0, chip::kChipIdLow));
}

TEST_F(ChipModelTest, CountsDownOnlyWhileActiveWithACounter) {
    WriteWatchdog(kCounterRegister, 3);
    // Five seconds spent inactive are not saved up: after activation the first step still needs a
    // full 1000 ms.
    chip::Elapse(state, 5000);
    EXPECT_EQ(3, Watchdog(kCounterRegister)) << "inactive device must not count";

    WriteWatchdog(kActiveRegister, kActiveBit);
    chip::Elapse(state, 999);
    EXPECT_EQ(3, Watchdog(kCounterRegister));
    chip::Elapse(state, 1);
    EXPECT_EQ(2, Watchdog(kCounterRegister));
    // 1500 ms make one step, from 2 to 1, and carry 500 ms over; the 500 ms further down complete
    // the next second and bring the counter to 0.
    chip::Elapse(state, 1500);
    EXPECT_EQ(1, Watchdog(kCounterRegister));
    EXPECT_EQ(0u, state.resets);
    chip::Elapse(state, 500);
    EXPECT_EQ(0, Watchdog(kCounterRegister));
    EXPECT_EQ(kTimeoutBit, Watchdog(kStatusRegister) & kTimeoutBit);
    EXPECT_EQ(1u, state.resets);
    // The time-out happens on the step to 0 and not on 0 itself, so ten more seconds add no reset.
    chip::Elapse(state, 10000);
    EXPECT_EQ(1u, state.resets) << "a spent counter stays at 0";
}

TEST_F(ChipModelTest, MinuteUnitAndReloadAndDisable) {
    WriteWatchdog(kActiveRegister, kActiveBit);
    WriteWatchdog(kModeRegister, kMinuteBit);
    WriteWatchdog(kCounterRegister, 2);
    chip::Elapse(state, 59999);
    EXPECT_EQ(2, Watchdog(kCounterRegister));
    chip::Elapse(state, 1);
    EXPECT_EQ(1, Watchdog(kCounterRegister));
    // Stops 1000 ms short of the next step. If the reload kept this part of the minute, the
    // following 59000 ms would make 118000 ms and lower the counter to 1.
    chip::Elapse(state, 59000);
    WriteWatchdog(kCounterRegister, 2);  // a reload starts the period afresh
    chip::Elapse(state, 59000);
    EXPECT_EQ(2, Watchdog(kCounterRegister));
    // Writing 0 is not a step down to 0: it disables the count without a time-out, so resets stays
    // at 0.
    WriteWatchdog(kCounterRegister, 0);  // 0 stops the count
    chip::Elapse(state, 600000);
    EXPECT_EQ(0, Watchdog(kCounterRegister));
    EXPECT_EQ(0u, state.resets);
}

TEST_F(ChipModelTest, TriggerForcesTimeOutAndReadsBackZero) {
    WriteWatchdog(kActiveRegister, kActiveBit);
    WriteWatchdog(kCounterRegister, 100);
    // The trigger acts at once, with no time elapsed and 100 still in the counter, and takes the
    // counter to 0 as a normal time-out does.
    WriteWatchdog(kStatusRegister, kUnusedBits | kTriggerBit);
    EXPECT_EQ(kUnusedBits | kTimeoutBit, Watchdog(kStatusRegister)) << "status set, trigger cleared, other bits kept";
    EXPECT_EQ(1u, state.resets);
    EXPECT_EQ(0, Watchdog(kCounterRegister));

    // A write without the time-out bit clears it, and without the trigger bit it forces nothing,
    // so resets stays at 1.
    WriteWatchdog(kStatusRegister, kUnusedBits);  // clear the status
    EXPECT_EQ(kUnusedBits, Watchdog(kStatusRegister));
    EXPECT_EQ(1u, state.resets);
}

// A restart keeps only what the real chip keeps: the time-out status.
TEST_F(ChipModelTest, RestartKeepsOnlyTheTimeOutStatus) {
    const struct {
        const char *name;
        uint8_t status;  // written before the restart
        uint8_t kept;
    } cases[] = {
        {"after a time-out", kUnusedBits | kTimeoutBit, kTimeoutBit},
        {"without one", kUnusedBits, 0},
    };
    for (const auto &c : cases) {
        chip::PowerOn(state);
        // A value no step of this case produces, so both a cleared count and an extra time-out
        // would show.
        state.resets = 3;
        WriteWatchdog(kModeRegister, kMinuteBit);
        WriteWatchdog(kActiveRegister, kActiveBit);
        WriteWatchdog(kCounterRegister, 5);
        chip::SetRegister(state, kWatchdogDevice, kStatusRegister, c.status);
        // Leaves the space open on purpose: the restart itself has to close it.
        Unlock();

        chip::Restart(state);
        EXPECT_EQ(c.kept, Watchdog(kStatusRegister)) << c.name;
        EXPECT_FALSE(chip::IsOpen(state)) << c.name;
        EXPECT_EQ(0, Watchdog(kActiveRegister)) << c.name;
        EXPECT_EQ(0, Watchdog(kModeRegister)) << c.name;
        EXPECT_EQ(0, Watchdog(kCounterRegister)) << c.name;
        EXPECT_EQ(3u, state.resets) << c.name << ": the board's count of time-outs stays";
        // Ten minutes, twice the five minutes that were loaded, so a count that survived the
        // restart would have run out by now.
        chip::Elapse(state, 600000);
        EXPECT_EQ(3u, state.resets) << c.name << ": the count stopped";
    }
}
