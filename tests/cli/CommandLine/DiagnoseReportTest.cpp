// diagnose's words from facts alone: which item says what, with which
// state and hint, and the lines and JSON made of them.
#include <gtest/gtest.h>

#include <string>

#include "Cli/CommandLine/DiagnoseReport.h"

namespace {

using cli::DiagnoseFacts;
using cli::DiagnoseItem;
using cli::DiagnoseState;

// A machine with everything in place and a chip that answers, no keep-alive.
DiagnoseFacts Healthy() {
    // Fields left out here (activation, counter, status, keepAlive and others) keep the defaults
    // of DiagnoseFacts. Each test then changes just the facts it is about, so a new fact that must
    // be in place belongs here.
    DiagnoseFacts facts;
    facts.administrator = true;
    facts.providerName = "inpoutx64.dll";
    facts.providerLoaded = facts.driverOpen = true;
    facts.providerPath = "C:\\Tarrow\\inpoutx64.dll";
    facts.chipRead = true;
    facts.chipId = 0x5A21;
    facts.recordFolder = "C:\\ProgramData\\Tarrow_WDT\\";
    facts.recordFolderTrust = cli::FolderTrust::Trusted;
    return facts;
}

// Looks an item up by its exact name and returns a reference into the caller's vector, so that
// vector has to outlive the result. The tests therefore keep the list in a local before calling
// this.
const DiagnoseItem &Find(const std::vector<DiagnoseItem> &items, const std::string &name) {
    for (const DiagnoseItem &item : items)
        if (item.item == name) return item;
    // Static, so the reference stays valid after the return. Its Fail state and empty detail turn
    // an unknown name into a failed Ok or Warn expectation rather than a crash.
    static const DiagnoseItem missing = {"(missing)", DiagnoseState::Fail, "", ""};
    return missing;
}

TEST(DiagnoseReport, WhatOneCauseMakesOfTheItemsAfterIt) {
    {
        DiagnoseFacts facts = Healthy();
        // chipRead stays true: the read itself worked, and the ID that came back is what makes the
        // item fail.
        facts.chipId = 0xFFFF;
        const auto items = cli::DiagnoseItems(facts);
        EXPECT_EQ(DiagnoseState::Fail, Find(items, "chip").state);
        // One cause, one FAIL: the registers behind it are not read.
        for (const char *after : {"device 8", "watchdog", "last restart"}) {
            EXPECT_EQ(DiagnoseState::Warn, Find(items, after).state) << after;
            EXPECT_EQ("not read", Find(items, after).detail) << after;
        }
        // One Fail is enough to fail the whole list, even with Warn beside it.
        EXPECT_TRUE(cli::DiagnoseFailed(items));
    }
    {
        DiagnoseFacts facts = Healthy();
        // Without the provider nothing can be read from the chip, so chipRead goes too. The
        // provider is the cause here and the chip item drops to Warn, the same rule as above one
        // step earlier.
        facts.providerLoaded = facts.driverOpen = false;
        facts.chipRead = false;
        facts.providerSearched = {"C:\\a\\", "C:\\b\\"};
        const auto items = cli::DiagnoseItems(facts);
        // providerPath still holds the path from Healthy(), yet the detail lists the searched
        // folders, joined with "; " in their given order.
        EXPECT_EQ("inpoutx64.dll not found (looked in C:\\a\\; C:\\b\\)", Find(items, "provider").detail);
        EXPECT_EQ(DiagnoseState::Warn, Find(items, "chip").state);
    }
    EXPECT_FALSE(cli::DiagnoseFailed(cli::DiagnoseItems(Healthy()))) << "no keep-alive yet is a warning";
}

// A counting watchdog is the firmware's only while no keep-alive runs; an
// inactive device is news only while one does.
TEST(DiagnoseReport, TheWatchdogAndTheDeviceAsAKeepAliveChangesThem) {
    // Ticks are milliseconds. With nowTick at 2000 below, the last round is 500 ms old, far inside
    // the 60 s limit, so this owner counts as one that still does its rounds.
    cli::KeepAliveOwner owner = {};
    owner.processId = 12;
    owner.startTick = 1000;
    owner.lastRoundTick = 1500;
    owner.staleAfterSeconds = 60;
    owner.healthy = true;
    // Rows 1 and 2 differ only in the keep-alive and move the watchdog from Warn to Ok. Rows 3 and
    // 4 do the same with the device inactive, and there the device moves from Ok to Warn. In the
    // last row counter 0 means nothing is counting, so no warning is due.
    const struct {
        bool keepAlive;
        unsigned activation, counter;
        DiagnoseState watchdog, device;
    } cases[] = {
        {false, 1, 30, DiagnoseState::Warn, DiagnoseState::Ok},
        {true, 1, 30, DiagnoseState::Ok, DiagnoseState::Ok},
        {false, 0, 30, DiagnoseState::Ok, DiagnoseState::Ok},
        {true, 0, 30, DiagnoseState::Ok, DiagnoseState::Warn},
        {false, 1, 0, DiagnoseState::Ok, DiagnoseState::Ok},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "keep-alive " << c.keepAlive << ", 0x30 " << c.activation << ", counter "
                                        << c.counter);
        DiagnoseFacts facts = Healthy();
        // The facts hold a plain pointer, so owner is declared outside the loop and outlives them.
        facts.keepAlive = c.keepAlive ? &owner : nullptr;
        facts.nowTick = 2000;
        // Activation 1 becomes 0xFF and 0 becomes 0xFE, so the rows differ in bit 0 alone.
        // Comparing the whole byte with 1 or 0 would misjudge both.
        facts.activation = c.activation | 0xFE;  // other bits are not the device's
        if (c.activation == 0) facts.activation = 0xFE;
        facts.counter = c.counter;
        const auto items = cli::DiagnoseItems(facts);
        EXPECT_EQ(c.watchdog, Find(items, "watchdog").state) << Find(items, "watchdog").detail;
        EXPECT_EQ(c.device, Find(items, "device 8").state) << Find(items, "device 8").detail;
    }
}

TEST(DiagnoseReport, LinesAndJson) {
    // Built by hand, so the formatting is tested apart from DiagnoseItems. Backslashes, quotes and
    // one empty hint are there to show where the two forms differ.
    const std::vector<DiagnoseItem> items = {
        {"provider", DiagnoseState::Ok, "C:\\x\\inpoutx64.dll, driver open", ""},
        {"chip", DiagnoseState::Fail, "ID 0xFFFF: no \"chip\"", "a hint"},
    };
    // The state is padded to 6 columns and the item name to 15; the hint line is indented by the
    // same 6. An empty hint makes no line, and the detail is printed unescaped.
    EXPECT_EQ("OK    provider       C:\\x\\inpoutx64.dll, driver open\n"
              "FAIL  chip           ID 0xFFFF: no \"chip\"\n"
              "      hint: a hint\n",
              cli::DiagnoseLines(items));
    // Here backslashes and quotes are escaped, and an empty hint becomes null, not an empty
    // string.
    EXPECT_EQ("[{\"item\":\"provider\",\"state\":\"OK\",\"detail\":\"C:\\\\x\\\\inpoutx64.dll, driver open\","
              "\"hint\":null},{\"item\":\"chip\",\"state\":\"FAIL\",\"detail\":\"ID 0xFFFF: no \\\"chip\\\"\","
              "\"hint\":\"a hint\"}]",
              cli::DiagnoseJson(items));
    EXPECT_TRUE(cli::DiagnoseFailed(items));
}

TEST(DiagnoseReport, TheStatusBitWithTheSelfTestsRecord) {
    DiagnoseFacts facts = Healthy();
    // The status bit alone cannot tell an unexpected time-out from a self-test, hence Warn. With
    // selfTestRecorded as the one change, the same bit becomes Ok.
    facts.status = 0x10;
    const auto unrecorded = cli::DiagnoseItems(facts);
    EXPECT_EQ(DiagnoseState::Warn, Find(unrecorded, "last restart").state);
    facts.selfTestRecorded = true;
    const auto recorded = cli::DiagnoseItems(facts);
    const DiagnoseItem &item = Find(recorded, "last restart");
    EXPECT_EQ(DiagnoseState::Ok, item.state);
    EXPECT_EQ("time-out status set: the self-test reset the machine as expected", item.detail);
}

}  // namespace
