// What the MSI's custom actions say when the tool fails them: the tool's own
// line when it gave one, decoded from the UTF-8 it writes, else what became
// of the tool.
#include <gtest/gtest.h>

#include "CheckReport.h"

namespace {

using installer::CheckFailureText;
using installer::StopFailureText;
using installer::Succeeded;
using installer::ToolRun;

// Builds a run that started and ended by itself, leaving its error at the default. A case that
// needs an unfinished run clears that flag afterwards.
ToolRun Ran(unsigned long exitCode, const std::string &output) {
    ToolRun run;
    run.started = true;
    run.finished = true;
    run.exitCode = exitCode;
    run.output = output;
    return run;
}

// Success needs both a finished run and status 0. A default ToolRun, where nothing was run, must
// not pass for success either.
TEST(CheckReport, OnlyAFinishedRunWithStatusZeroSucceeds) {
    EXPECT_TRUE(Succeeded(Ran(0, "")));
    EXPECT_FALSE(Succeeded(Ran(2, "")));
    // The status stays 0, so the cleared flag alone has to turn this run into a failure.
    ToolRun unfinished = Ran(0, "");
    unfinished.finished = false;
    EXPECT_FALSE(Succeeded(unfinished));
    EXPECT_FALSE(Succeeded(ToolRun()));
}

// One run and the whole message expected for it; what is printed when the two differ.
struct Case {
    const char *what;
    ToolRun run;
    std::wstring text;
};

TEST(CheckReport, SaysWhatWentWrong) {
    // Only the error is set: started keeps its default, and that has to select the "could not be
    // started" text.
    ToolRun notStarted;
    notStarted.error = 2;
    // The half line and the status must both stay out of the message, since an unfinished run is
    // reported by its time limit alone.
    ToolRun timedOut = Ran(1460, "Tarrow_WDT_Cli: half a li");
    timedOut.finished = false;
    // Output that is only blanks and line ends, such as " \r\n", counts as no message, so the exit
    // status is given instead.
    const Case cases[] = {
        {"the tool's line, without its line end",
         Ran(2, "Tarrow_WDT_Cli: --timeout needs a duration\r\n"), L"Tarrow_WDT_Cli: --timeout needs a duration"},
        {"blanks around it dropped", Ran(2, "\n  Tarrow_WDT_Cli: bad \t\n"), L"Tarrow_WDT_Cli: bad"},
        // The tool writes UTF-8 to a pipe whatever the ANSI code page.
        {"a path outside the ANSI code page",
         Ran(2, "Tarrow_WDT_Cli: --heartbeat-file \"\xE5\xBF\x83\xE8\xB7\xB3\" is not a full path\r\n"),
         L"Tarrow_WDT_Cli: --heartbeat-file \"\x5FC3\x8DF3\" is not a full path"},
        {"a refusal without words", Ran(3, " \r\n"),
         L"Tarrow_WDT_Cli service check refused KEEPALIVE with exit status 3 and no message"},
        {"a tool that did not start", notStarted,
         L"Tarrow_WDT_Cli service check could not be started (error 2), so KEEPALIVE was not checked"},
        {"a tool that hung, whatever it wrote", timedOut,
         L"Tarrow_WDT_Cli service check did not finish within 60 s and was ended"},
    };
    // The 60 is the time limit in seconds, seen only in the text for a tool that hung.
    for (const Case &c : cases) EXPECT_EQ(c.text, CheckFailureText(c.run, 60)) << c.what;
}

// A stop that fails keeps the product: every text says so.
TEST(CheckReport, SaysWhyTheUninstallStopped) {
    ToolRun notStarted;
    notStarted.error = 2;
    // Status 0 on an unfinished run must still read as a failed stop.
    ToolRun timedOut = Ran(0, "");
    timedOut.finished = false;
    // The tool's own line follows "Tarrow_WDT stays installed: ", while the texts made up for a
    // silent tool end with those words.
    const Case cases[] = {
        {"the tool's reason, decoded",
         Ran(1, "Tarrow_WDT_Cli: service Tarrow_WDT_KeepAlive stopped with the keep-alive's status 3: it may not "
                "have written its last counter (C:\\\xE5\xBF\x83\xE8\xB7\xB3)\r\n"),
         L"Tarrow_WDT stays installed: Tarrow_WDT_Cli: service Tarrow_WDT_KeepAlive stopped with the keep-alive's "
         L"status 3: it may not have written its last counter (C:\\\x5FC3\x8DF3)"},
        {"a refusal without words", Ran(1, "\r\n"),
         L"Tarrow_WDT_Cli service stop failed with exit status 1 and no message; Tarrow_WDT stays installed"},
        {"a tool that did not start", notStarted,
         L"Tarrow_WDT_Cli service stop could not be started (error 2), so the keep-alive service was not stopped; "
         L"Tarrow_WDT stays installed"},
        {"a tool that hung", timedOut,
         L"Tarrow_WDT_Cli service stop did not finish within 90 s and was ended; Tarrow_WDT stays installed"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.text, StopFailureText(c.run, 90)) << c.what;
}

}  // namespace
