// Arming a board that is still counting what an earlier keep-alive left:
// the order of the unit and the counter writes never leaves a shorter count
// than either side, so a minute left is never read as a second.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "ChipModel.h"
#include "CliCase.h"
#include "PortTrace.h"

namespace clitest {
namespace {

using namespace testsupport;

using chip::kActiveBit;
using chip::kActiveRegister;
using chip::kCounterRegister;
using chip::kMinuteBit;
using chip::kModeRegister;
using chip::kWatchdogDevice;

struct ArmingCase {
    uint8_t modeBefore;  // the unit the board counts in
    const wchar_t *timeout;
    uint8_t modeAfter;
    uint8_t counter;
    bool unitFirst;  // a longer unit goes before the counter, a shorter one after it
};

class CliArming : public CliCase {};

TEST_F(CliArming, TheUnitGoesBeforeTheCounterOnlyWhenItIsLonger) {
    const ArmingCase cases[] = {
        {kMinuteBit, L"30", 0, 30, false},         // 1 minute left: 30 minutes, then 30 s
        {0, L"5m", kMinuteBit, 5, true},           // seconds left: 5 s would be shorter than 5 minutes
        {0, L"30", 0, 30, false},                  // the same unit: the counter alone
        {kMinuteBit, L"10m", kMinuteBit, 10, false},
    };
    for (const ArmingCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "from mode " << int(c.modeBefore) << " to --timeout "
                                        << std::string(c.timeout, c.timeout + wcslen(c.timeout)));
        board->Reset();
        board->SetManualClock(true);
        board->SetRegister(kWatchdogDevice, kModeRegister, c.modeBefore);
        board->SetRegister(kWatchdogDevice, kCounterRegister, 1);
        board->SetRegister(kWatchdogDevice, kActiveRegister, kActiveBit);
        const size_t from = board->Trace().size();

        std::unique_ptr<ChildProcess> keepAlive = StartCli(std::wstring(L"keepalive --timeout ") + c.timeout);
        ASSERT_TRUE(keepAlive->WaitForOutput("keep-alive started", 20000)) << keepAlive->Err();
        const std::vector<Sequence> sequences = SequencesOf(board->Trace(), keepAlive->Id(), from);
        const auto counter = std::find(sequences.begin(), sequences.end(), WriteSequence(kCounterRegister, c.counter));
        const auto unit = std::find(sequences.begin(), sequences.end(),
                                    ModifySequence(kModeRegister, c.modeBefore, c.modeAfter));
        ASSERT_NE(sequences.end(), counter) << "the counter was written";
        if (c.modeBefore == c.modeAfter) {
            EXPECT_EQ(sequences.end(), unit) << "nothing to change";
        } else {
            ASSERT_NE(sequences.end(), unit) << "the unit was written";
            EXPECT_EQ(c.unitFirst, unit < counter);
        }
        EXPECT_EQ(c.modeAfter, board->Register(kWatchdogDevice, kModeRegister) & kMinuteBit);
        EXPECT_EQ(c.counter, board->Register(kWatchdogDevice, kCounterRegister));
        EXPECT_EQ(0u, board->GetCounters().resets);

        EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
        ASSERT_TRUE(keepAlive->WaitForExit(20000));
    }
}

}  // namespace
}  // namespace clitest
