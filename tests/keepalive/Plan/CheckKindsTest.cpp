// The check kinds' table: every row complete and its option taken as the
// row says, and a plan's checks in the rows' order wherever they are listed.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "KeepAlive/Health/HealthCheckTexts.h"
#include "KeepAlive/Plan/CheckKinds.h"
#include "KeepAlive/Plan/KeepAliveOptions.h"
#include "KeepAlive/ServiceTexts/ServiceCommandLine.h"

namespace {

// A value each kind takes, by kind; relative where the service wants a full
// path, a name alone where a full path names the very program.
struct Sample {
    cli::CheckKindId kind;
    const char *value;
    const char *fullValue;  // the same, as the service takes it
};
const Sample kSamples[] = {
    {cli::kProcessKind, "hmi.exe", "C:\\HMI\\hmi.exe"},
    {cli::kHeartbeatKind, "alive", "C:\\app\\alive"},
    {cli::kCommandKind, "check.exe -q", "C:\\app\\check.exe -q"},
    {cli::kMemoryKind, "200", "200"},
    {cli::kWindowKind, "hmi.exe", "C:\\HMI\\hmi.exe"},
};
static_assert(sizeof kSamples / sizeof kSamples[0] == cli::kCheckKindCount, "give every kind a sample");

bool Parse(const std::vector<std::string> &options, cli::KeepAlivePlan &plan, std::string &error) {
    std::vector<std::string> args = {"--timeout", "90"};
    args.insert(args.end(), options.begin(), options.end());
    return cli::ParseKeepAliveOptions(args, 0, plan, error);
}

TEST(CheckKinds, EveryRowIsCompleteAndItsOptionTakesItsKind) {
    std::set<std::string> words, options;
    for (const Sample &sample : kSamples) {
        const cli::CheckKind &kind = cli::kCheckKinds[sample.kind];
        SCOPED_TRACE(kind.option);
        ASSERT_EQ(sample.kind, kind.id);
        words.insert(kind.metricsKind);
        options.insert(kind.option);
        EXPECT_NE('\0', *kind.metricsKind);
        EXPECT_EQ(0u, std::string(kind.option).find("--"));
        EXPECT_NE('\0', *kind.placeholder);
        EXPECT_NE('\0', *kind.needs);
        EXPECT_NE('\0', *kind.help);
        ASSERT_TRUE(kind.targets && kind.describe);

        const std::string usage = cli::KeepAliveOptionsUsage();
        EXPECT_NE(std::string::npos, usage.find(std::string("[") + kind.option + " " + kind.placeholder + "]"))
            << usage;
        cli::KeepAlivePlan plan = {};
        std::string error;
        EXPECT_FALSE(Parse({kind.option}, plan, error));
        EXPECT_EQ(std::string(kind.option) + " needs a value; use " + kind.needs, error);

        // The option gives the plan one check of this kind, described as its row says.
        ASSERT_TRUE(Parse({kind.option, sample.fullValue}, plan, error)) << error;
        const std::vector<cli::PlannedCheck> checks = cli::PlannedChecks(plan);
        ASSERT_EQ(1u, checks.size());
        EXPECT_EQ(sample.kind, checks[0].kind);
        EXPECT_EQ(sample.fullValue, checks[0].target);
        EXPECT_TRUE(cli::HasHealthChecks(plan));
        EXPECT_EQ(kind.describe(sample.fullValue, plan), cli::HealthChecksDescription(plan));
        EXPECT_TRUE(cli::CheckServicePaths(plan, error)) << error;
        EXPECT_TRUE(cli::ChecksByNameAlone(plan).empty());

        // The service refuses a relative path where the row asks for a full one.
        ASSERT_TRUE(Parse({kind.option, sample.value}, plan, error)) << error;
        error.clear();
        EXPECT_EQ(kind.servicePath == cli::ServicePath::Any, cli::CheckServicePaths(plan, error)) << error;
        if (kind.servicePath != cli::ServicePath::Any)
            EXPECT_EQ(0u, error.find(std::string(kind.option) + " \"" + sample.value + "\"")) << error;
        // A program by its name alone is one any user's program of that name answers to.
        EXPECT_EQ(kind.nameAlone == cli::NameAlone::NoProgram ? 0u : 1u, cli::ChecksByNameAlone(plan).size());
    }
    EXPECT_EQ(size_t(cli::kCheckKindCount), words.size()) << "each kind its own metrics word";
    EXPECT_EQ(size_t(cli::kCheckKindCount), options.size()) << "each kind its own option";
}

TEST(CheckKinds, APlansChecksFollowTheRowsWhateverOrderTheyWereGivenIn) {
    cli::KeepAlivePlan plan = {};
    std::string error;
    ASSERT_TRUE(Parse({"--min-free-memory", "200", "--check-command", "C:\\app\\check.exe", "--heartbeat-file",
                       "C:\\app\\alive", "--require-process", "hmi.exe", "--require-process", "db.exe"},
                      plan, error))
        << error;
    const std::vector<cli::PlannedCheck> checks = cli::PlannedChecks(plan);
    ASSERT_EQ(5u, checks.size());
    const cli::CheckKindId kinds[] = {cli::kProcessKind, cli::kProcessKind, cli::kHeartbeatKind, cli::kCommandKind,
                                      cli::kMemoryKind};
    for (size_t i = 0; i < checks.size(); ++i) EXPECT_EQ(kinds[i], checks[i].kind) << i;
    EXPECT_EQ("hmi.exe", checks[0].target);
    EXPECT_EQ("db.exe", checks[1].target);
    EXPECT_EQ("process hmi.exe, process db.exe, heartbeat C:\\app\\alive within 90 s, command \"C:\\app\\check.exe\" "
              "within 30 s, free memory at least 200 MB",
              cli::HealthChecksDescription(plan));
}

}  // namespace
