// A plan's checks as the builder makes them: every kind, in the kinds'
// order, named as the metrics name them; and the process checks of a round,
// however many processes are missing, looking at one list of the running
// processes, made new each round.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KeepAlive/Checks/PlanChecks.h"
#include "KeepAlive/Health/HealthCheckTexts.h"
#include "KeepAlive/Plan/KeepAliveOptions.h"
#include "../Core/FakeSeams.h"
#include "ToolBase/System/WideText.h"
#include "Words.h"

namespace {

cli::KeepAlivePlan PlanOf(const std::string &options) {
    cli::KeepAlivePlan plan = {};
    std::string error;
    EXPECT_TRUE(cli::ParseKeepAliveOptions(Words("--timeout 90 " + options), 0, plan, error)) << error;
    return plan;
}

// This test program's own image name, as the process list shows it.
std::string OwnImageName() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path, length);
    return cli::Utf8(name.substr(name.find_last_of(L"\\/") + 1));
}

TEST(PlanChecks, EveryKindIsBuiltInTheKindsOrderAndNamedForItsMetrics) {
    fakes::FakeClock clock;
    cli::HealthChecker checker;
    cli::AddPlanChecks(PlanOf("--min-free-memory 200 --check-command C:\\app\\check.exe --heartbeat-file "
                              "C:\\app\\alive --require-process hmi.exe --require-process db.exe"),
                       cli::StopSignal(), clock, checker);
    const std::vector<cli::CheckName> names = checker.Names();
    const std::pair<const char *, const char *> expected[] = {{"process", "hmi.exe"},
                                                              {"process", "db.exe"},
                                                              {"heartbeat", "C:\\app\\alive"},
                                                              {"command", "C:\\app\\check.exe"},
                                                              {"memory", "200"}};
    ASSERT_EQ(sizeof expected / sizeof expected[0], names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(expected[i].first, names[i].kind) << i;
        EXPECT_EQ(expected[i].second, names[i].target) << i;
    }
}

// A process list the test writes, round by round, counting how often it is taken.
struct ScriptedList {
    std::vector<std::vector<cli::RunningProcess>> rounds;
    int taken = 0;

    cli::ProcessLister Lister() {
        return [this](std::vector<cli::RunningProcess> &processes, unsigned long &) {
            processes = rounds[std::min(static_cast<size_t>(taken), rounds.size() - 1)];
            ++taken;
            return true;
        };
    }
};

TEST(PlanChecks, ProcessChecksTakeOneListARoundHoweverManyAreMissing) {
    // late.exe starts after the first round; its id is this process's, so
    // that it is then watched through a handle that stays open.
    ScriptedList list;
    list.rounds = {{{4, L"explorer.exe"}}, {{4, L"explorer.exe"}, {GetCurrentProcessId(), L"LATE.EXE"}}};
    fakes::FakeClock clock;
    cli::HealthChecker checker;
    cli::AddPlanChecks(PlanOf("--require-process gone-a.exe --require-process late.exe --require-process gone-b.exe "
                              "--require-process gone-c.exe"),
                       cli::StopSignal(), clock, checker, list.Lister());

    const std::vector<bool> passing[] = {{false, false, false, false}, {false, true, false, false},
                                         {false, true, false, false}};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const cli::ChecksOutcome outcome = checker.Run();
        EXPECT_EQ(round + 1, list.taken) << "one list a round";
        EXPECT_EQ(passing[round], outcome.passing);
        EXPECT_EQ(cli::ProcessNotRunningText("gone-a.exe"), outcome.failure);
    }
}

// On the system's own list: a process found is watched through its handle,
// so a round whose processes all run takes no list at all.
TEST(PlanChecks, ProcessChecksOnTheSystemsListTakeItOnlyWhileOneIsMissing) {
    struct Case {
        std::string options;
        std::vector<int> takenByRound;
    } cases[] = {
        {"--require-process " + OwnImageName() + " --require-process gone-a.exe --require-process gone-b.exe",
         {1, 2, 3}},
        {"--require-process " + OwnImageName(), {1, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        int taken = 0;
        const cli::ProcessLister counted = [&taken](std::vector<cli::RunningProcess> &processes, unsigned long &error) {
            ++taken;
            return cli::ListRunningProcesses(processes, error);
        };
        fakes::FakeClock clock;
        cli::HealthChecker checker;
        cli::AddPlanChecks(PlanOf(c.options), cli::StopSignal(), clock, checker, counted);
        for (size_t round = 0; round < c.takenByRound.size(); ++round) {
            const cli::ChecksOutcome outcome = checker.Run();
            EXPECT_EQ(c.takenByRound[round], taken) << round;
            ASSERT_FALSE(outcome.passing.empty());
            EXPECT_TRUE(outcome.passing[0]) << round << ": " << OwnImageName() << " runs";
        }
    }
}

}  // namespace
