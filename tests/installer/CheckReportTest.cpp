// What the MSI's options check says when it fails: the tool's own line when
// it gave one, else what became of the tool.
#include <gtest/gtest.h>

#include "CheckReport.h"

namespace {

using installer::CheckFailureText;
using installer::CheckPassed;
using installer::ToolRun;

ToolRun Ran(unsigned long exitCode, const std::string &output) {
    ToolRun run;
    run.started = true;
    run.finished = true;
    run.exitCode = exitCode;
    run.output = output;
    return run;
}

TEST(CheckReport, OnlyAFinishedRunWithStatusZeroPasses) {
    EXPECT_TRUE(CheckPassed(Ran(0, "")));
    EXPECT_FALSE(CheckPassed(Ran(2, "")));
    ToolRun unfinished = Ran(0, "");
    unfinished.finished = false;
    EXPECT_FALSE(CheckPassed(unfinished));
    EXPECT_FALSE(CheckPassed(ToolRun()));
}

TEST(CheckReport, SaysWhatWentWrong) {
    ToolRun notStarted;
    notStarted.error = 2;
    ToolRun timedOut = Ran(1460, "Tarrow_WDT_Cli: half a li");
    timedOut.finished = false;
    const struct {
        const char *what;
        ToolRun run;
        std::string text;
    } cases[] = {
        {"the tool's line, without its line end",
         Ran(2, "Tarrow_WDT_Cli: --timeout needs a duration\r\n"), "Tarrow_WDT_Cli: --timeout needs a duration"},
        {"blanks around it dropped", Ran(2, "\n  Tarrow_WDT_Cli: bad \t\n"), "Tarrow_WDT_Cli: bad"},
        {"a refusal without words", Ran(3, " \r\n"),
         "Tarrow_WDT_Cli service check refused KEEPALIVE with exit status 3 and no message"},
        {"a tool that did not start", notStarted,
         "Tarrow_WDT_Cli service check could not be started (error 2), so KEEPALIVE was not checked"},
        {"a tool that hung, whatever it wrote", timedOut,
         "Tarrow_WDT_Cli service check did not finish within 60 s and was ended"},
    };
    for (const auto &c : cases) EXPECT_EQ(c.text, CheckFailureText(c.run, 60)) << c.what;
}

}  // namespace
