// The chip model on its own: key sequence, closed space, device selection,
// countdown, trigger and status.
#include <gtest/gtest.h>

#include <vector>

#include "ChipModel.h"

namespace {

class ChipModelTest : public ::testing::Test {
protected:
    void SetUp() override { chip::PowerOn(state); }
    void Index(uint8_t value) { chip::WritePort(state, 0x2E, value); }
    void Data(uint8_t value) { chip::WritePort(state, 0x2F, value); }
    uint8_t Data() { return chip::ReadPort(state, 0x2F); }
    void Unlock() { Index(0x87); Index(0x87); }
    void WriteWatchdog(uint8_t reg, uint8_t value) {
        Unlock();
        Index(0x07);
        Data(8);
        Index(reg);
        Data(value);
        Index(0xAA);
    }
    uint8_t Watchdog(uint8_t reg) { return chip::Register(state, 8, reg); }

    chip::ChipState state;
};

}  // namespace

TEST_F(ChipModelTest, KeySequenceOpensAndLockKeyCloses) {
    const struct {
        std::vector<uint8_t> indexWrites;
        bool open;
    } cases[] = {
        {{0x87, 0x87}, true},
        {{0x87}, false},
        {{0x87, 0x55, 0x87}, false},
        {{0x55, 0x87, 0x87}, true},
        {{0x87, 0x87, 0xAA}, false},
        {{0x87, 0x87, 0x07, 0x87}, true},  // open: 0x87 is just an index then
        {{0x87, 0x87, 0xAA, 0x87}, false},
    };
    for (const auto &c : cases) {
        chip::PowerOn(state);
        for (uint8_t value : c.indexWrites) Index(value);
        EXPECT_EQ(c.open, chip::IsOpen(state)) << "after " << c.indexWrites.size() << " writes";
    }
}

TEST_F(ChipModelTest, ClosedSpaceIgnoresWritesAndReadsFF) {
    chip::SetRegister(state, 0, 0x07, 8);
    chip::SetRegister(state, 8, 0xF1, 0x12);
    Index(0xF1);
    Data(0x99);
    EXPECT_EQ(0xFF, Data());
    EXPECT_EQ(0x12, Watchdog(0xF1));
    EXPECT_EQ(0xFF, chip::ReadPort(state, 0x80)) << "other ports read 0xFF";
    Unlock();
    EXPECT_EQ(0xFF, chip::ReadPort(state, 0x2E)) << "the index port is write-only";
    Index(0xF1);
    EXPECT_EQ(0x12, Data());
}

TEST_F(ChipModelTest, DeviceRegistersFollowTheSelection) {
    Unlock();
    Index(0x07);
    Data(3);
    Index(0xF1);
    Data(0x33);
    Index(0x07);
    Data(8);
    Index(0xF1);
    Data(0x88);
    Index(0x25);  // global registers do not depend on the device
    Data(0x5A);
    Index(0xAA);
    EXPECT_EQ(0x33, chip::Register(state, 3, 0xF1));
    EXPECT_EQ(0x88, chip::Register(state, 8, 0xF1));
    EXPECT_EQ(0x5A, chip::Register(state, 3, 0x25));
    EXPECT_EQ(0xFF, chip::Register(state, 200, 0xF1)) << "an unmodelled device reads 0xFF";
}

TEST_F(ChipModelTest, CountsDownOnlyWhileActiveWithACounter) {
    WriteWatchdog(0xF1, 3);
    chip::Elapse(state, 5000);
    EXPECT_EQ(3, Watchdog(0xF1)) << "inactive device must not count";

    WriteWatchdog(0x30, 0x01);
    chip::Elapse(state, 999);
    EXPECT_EQ(3, Watchdog(0xF1));
    chip::Elapse(state, 1);
    EXPECT_EQ(2, Watchdog(0xF1));
    chip::Elapse(state, 1500);
    EXPECT_EQ(1, Watchdog(0xF1));
    EXPECT_EQ(0u, state.resets);
    chip::Elapse(state, 500);
    EXPECT_EQ(0, Watchdog(0xF1));
    EXPECT_EQ(0x10, Watchdog(0xF2) & 0x10);
    EXPECT_EQ(1u, state.resets);
    chip::Elapse(state, 10000);
    EXPECT_EQ(1u, state.resets) << "a spent counter stays at 0";
}

TEST_F(ChipModelTest, MinuteUnitAndReloadAndDisable) {
    WriteWatchdog(0x30, 0x01);
    WriteWatchdog(0xF0, 0x08);
    WriteWatchdog(0xF1, 2);
    chip::Elapse(state, 59999);
    EXPECT_EQ(2, Watchdog(0xF1));
    chip::Elapse(state, 1);
    EXPECT_EQ(1, Watchdog(0xF1));
    chip::Elapse(state, 59000);
    WriteWatchdog(0xF1, 2);  // a reload starts the period afresh
    chip::Elapse(state, 59000);
    EXPECT_EQ(2, Watchdog(0xF1));
    WriteWatchdog(0xF1, 0);  // 0 stops the count
    chip::Elapse(state, 600000);
    EXPECT_EQ(0, Watchdog(0xF1));
    EXPECT_EQ(0u, state.resets);
}

TEST_F(ChipModelTest, TriggerForcesTimeOutAndReadsBackZero) {
    WriteWatchdog(0x30, 0x01);
    WriteWatchdog(0xF1, 100);
    WriteWatchdog(0xF2, 0x61);
    EXPECT_EQ(0x51, Watchdog(0xF2)) << "status set, trigger cleared, other bits kept";
    EXPECT_EQ(1u, state.resets);
    EXPECT_EQ(0, Watchdog(0xF1));

    WriteWatchdog(0xF2, 0x41);  // clear the status
    EXPECT_EQ(0x41, Watchdog(0xF2));
    EXPECT_EQ(1u, state.resets);
}
