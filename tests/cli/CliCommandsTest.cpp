// The one-shot commands of the real program under Wine, on the simulated
// board: what they print, their exit status, and each port access they make.
#include <stdio.h>

#include <gtest/gtest.h>

#include <wchar.h>

#include <algorithm>
#include <map>

#include "CliCase.h"
#include "FlatJson.h"
#include "PortTrace.h"

namespace clitest {
namespace {

using namespace testsupport;

// The raw bytes a status case loads into the chip, bits the program has to ignore included.
struct Registers {
    uint8_t active;
    uint8_t mode;
    uint8_t counter;
    uint8_t status;
};

using CliCommands = CliCase;

// The chip's part of `status`: the keep-alive's line or field and the last
// reset are checked by the keep-alive's tests, since a keep-alive of another
// case may be running.
std::string ChipLines(const std::string &out) {
    const size_t line = out.find("Keep-alive : ");
    EXPECT_NE(std::string::npos, line) << out;
    // Start of the line after the keep-alive's. If no line end is found, npos + 1 wraps to 0,
    // which is still a valid position to search from.
    const size_t reset = out.find('\n', line) + 1;
    EXPECT_EQ(reset, out.find("Last reset : ")) << "the keep-alive's line, then the last reset: " << out;
    EXPECT_EQ(out.size() - 1, out.find('\n', reset)) << "the last reset's is the last line: " << out;
    return out.substr(0, line);
}

// Cuts the object at the keep-alive field and closes it again, so that only the chip's numbers are
// left to parse: {"active":1,"keepalive":... becomes {"active":1}. Output without that field fails
// the test and comes back whole.
std::string ChipJson(const std::string &out) {
    const size_t field = out.find(",\"keepalive\":");
    EXPECT_NE(std::string::npos, field) << out;
    return field == std::string::npos ? out : out.substr(0, field) + "}\n";
}

// Each case loads the four registers, runs status once and compares the words as well as the port
// accesses. The accesses must be four reads in the order active, mode, counter, status; since the
// whole trace is compared, a write or a second read would fail the case too.
TEST_F(CliCommands, StatusShowsTheChipInTheUtilitysWords) {
    struct Case {
        Registers registers;
        const char *lines;
    } cases[] = {
        {{0, 0, 0, 0}, "Active : Inactive\nMode : Second\nCounter : 0 (Disable)\nStatus : Running\n"},
        {{kActiveBit, kMinuteBit, 200, kTimeoutBit},
         "Active : Active\nMode : Minute\nCounter : 200\nStatus : Time-out\n"},
        // Only the watchdog's own bits count.
        {{AllBut(kActiveBit), AllBut(kMinuteBit), 255, AllBut(kTimeoutBit)},
         "Active : Inactive\nMode : Second\nCounter : 255\nStatus : Running\n"},
        {{kAllBits, kAllBits, 1, kAllBits}, "Active : Active\nMode : Minute\nCounter : 1\nStatus : Time-out\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        // The accesses are compared as a whole, so each case has to start from a freshly reset
        // board or it would see those of the case before.
        board->Reset();
        // With the clock running, an active board could count down between loading the registers
        // and reading them, and the case that starts at 1 could run out.
        board->SetManualClock(true);
        SetWatchdog(kActiveRegister, c.registers.active);
        SetWatchdog(kModeRegister, c.registers.mode);
        SetWatchdog(kCounterRegister, c.registers.counter);
        SetWatchdog(kStatusRegister, c.registers.status);

        const Finished run = Cli(L"status");
        EXPECT_EQ(0u, run.exitCode);
        EXPECT_EQ(c.lines, ChipLines(run.out));
        EXPECT_EQ("", run.err);
        EXPECT_EQ(Joined({ReadSequence(kActiveRegister, c.registers.active),
                          ReadSequence(kModeRegister, c.registers.mode),
                          ReadSequence(kCounterRegister, c.registers.counter),
                          ReadSequence(kStatusRegister, c.registers.status)}),
                  Accesses(*board));
    }
}

// Reads the fields back as numbers instead of comparing text, so the order of the fields does not
// matter, while a missing or additional one does.
TEST_F(CliCommands, StatusJsonParsesBackToTheChipsValues) {
    // The unused bits are set on purpose: the field has to be 1 for the active bit alone, not the
    // raw byte.
    SetWatchdog(kActiveRegister, kUnusedBits | kActiveBit);
    SetWatchdog(kModeRegister, kMinuteBit);
    SetWatchdog(kCounterRegister, 171);
    SetWatchdog(kStatusRegister, kTimeoutBit);

    const Finished run = Cli(L"status --json");
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_EQ("", run.err);
    // Counted on the untouched output, because ChipJson puts a line end of its own after the part
    // it keeps.
    ASSERT_EQ(1u, std::count(run.out.begin(), run.out.end(), '\n')) << run.out;
    std::map<std::string, long long> values;
    ASSERT_TRUE(ParseFlatJson(ChipJson(run.out), values)) << run.out;
    const std::map<std::string, long long> expected = {{"active", 1}, {"mode", 1}, {"counter", 171}, {"status", 1}};
    EXPECT_EQ(expected, values);

    // Zeros have to be written out. A field left out for being zero would be missing from the map
    // or still hold its value from the first run, and either fails the comparison.
    board->Reset();
    ASSERT_TRUE(ParseFlatJson(ChipJson(Cli(L"status --json").out), values));
    const std::map<std::string, long long> zero = {{"active", 0}, {"mode", 0}, {"counter", 0}, {"status", 0}};
    EXPECT_EQ(zero, values);
}

// Each case prepares one register, runs one command and checks the message, the resulting byte and
// the exact port sequence. As the sequence is the whole trace, an access to another register would
// fail the case.
TEST_F(CliCommands, SetCommandsChangeOnlyTheirRegister) {
    struct Case {
        const wchar_t *arguments;
        const char *message;
        uint8_t reg;
        // Differs from the wanted value in each case, so a command that writes nothing is noticed.
        // Where neighbouring bits are set, as in "set active off" going from kAllBits to
        // AllBut(kActiveBit), clearing one of them by mistake shows in the result.
        uint8_t before;
        uint8_t after;
        // True where the command changes one bit and has to read the others first to keep them.
        // The counter fills its whole register, so it is written without a read.
        bool readModifyWrite;
    } cases[] = {
        {L"set active on", "Set Active Success.\n", kActiveRegister, AllBut(kActiveBit), kAllBits, true},
        {L"set active off", "Set Active Success.\n", kActiveRegister, kAllBits, AllBut(kActiveBit), true},
        {L"set mode minute", "Set Mode Success.\n", kModeRegister, 0, kMinuteBit, true},
        {L"set mode second", "Set Mode Success.\n", kModeRegister, kAllBits, AllBut(kMinuteBit), true},
        {L"set counter 200", "Set Counter Success.\n", kCounterRegister, 0, 200, false},
        {L"set counter 255", "Set Counter Success.\n", kCounterRegister, 7, 255, false},
        {L"set counter 0", "Set Counter Success.\n", kCounterRegister, 7, 0, false},
        {L"set counter disable", "Set Counter Success.\n", kCounterRegister, 9, 0, false},
        // The trigger bit clear, or writing back what was read would fire the watchdog.
        {L"clear", "Clear Status Success.\n", kStatusRegister, kUnusedBits | kTimeoutBit, kUnusedBits, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.message);
        board->Reset();
        board->SetManualClock(true);
        SetWatchdog(c.reg, c.before);

        const Finished run = Cli(c.arguments);
        EXPECT_EQ(0u, run.exitCode);
        EXPECT_EQ(c.message, run.out);
        EXPECT_EQ("", run.err);
        EXPECT_EQ(c.after, Watchdog(c.reg));
        EXPECT_EQ(c.readModifyWrite ? ModifySequence(c.reg, c.before, c.after) : WriteSequence(c.reg, c.after),
                  Accesses(*board));
        // Holds for a counter of 0 as well: writing it disables the count and must not act like a
        // count that has run out.
        EXPECT_EQ(0u, board->GetCounters().resets);
    }
}

// Follows one time-out through the status register: trigger sets the trigger bit and the board
// counts a reset, status then shows the time-out, and clear removes it. The steps depend on each
// other, so the board is not reset between them.
TEST_F(CliCommands, TriggerResetsTheBoardAndClearTakesTheStatusBack) {
    const Finished trigger = Cli(L"trigger");
    EXPECT_EQ(0u, trigger.exitCode);
    EXPECT_EQ("Trigger Success.\n", trigger.out);
    // Has to be compared before the next command runs, since the status and clear below make
    // accesses of their own.
    EXPECT_EQ(ModifySequence(kStatusRegister, 0, kTriggerBit), Accesses(*board));
    EXPECT_EQ(1u, board->GetCounters().resets);

    EXPECT_NE(std::string::npos, Cli(L"status").out.find("Status : Time-out\n"));
    const Finished clear = Cli(L"clear");
    EXPECT_EQ("Clear Status Success.\n", clear.out);
    EXPECT_EQ(0, Watchdog(kStatusRegister) & kTimeoutBit);
    EXPECT_NE(std::string::npos, Cli(L"status").out.find("Status : Running\n"));
    // Still the one reset from trigger: clear writes to the same register and must not set the
    // trigger bit again.
    EXPECT_EQ(1u, board->GetCounters().resets);
}

TEST_F(CliCommands, VersionAndHelpTouchNoPort) {
    const Finished version = Cli(L"--version");
    EXPECT_EQ(0u, version.exitCode);
    EXPECT_EQ("Tarrow_WDT_Cli 1.0.0\nTarrow_WDT.dll 1.0\n", version.out);

    struct Case {
        const wchar_t *arguments;
        const char *starts;
        const char *contains;
    } cases[] = {
        {L"--help", "Tarrow_WDT_Cli reads and sets", "RESETS A REAL BOARD"},
        {L"help keepalive", "Usage: Tarrow_WDT_Cli keepalive", "--disable-on-exit"},
        {L"status --help", "Usage: Tarrow_WDT_Cli status", "--json"},
        {L"set -h", "Usage: Tarrow_WDT_Cli set", "second|minute"},
        {L"trigger --help", "Usage: Tarrow_WDT_Cli trigger", "RESETS THE\nMACHINE"},
        {L"clear --help", "Usage: Tarrow_WDT_Cli clear", "time-out status"},
        {L"keepalive --timeout 5 --help", "Usage: Tarrow_WDT_Cli keepalive", "keepalive stop"},
    };
    // The last case puts a valid --timeout before --help. It has to print the usage and end;
    // starting a keep-alive instead would keep the command running until the time limit of the
    // run.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.starts);
        const Finished run = Cli(c.arguments);
        EXPECT_EQ(0u, run.exitCode);
        EXPECT_EQ(0u, run.out.find(c.starts)) << run.out;
        EXPECT_NE(std::string::npos, run.out.find(c.contains)) << run.out;
        EXPECT_EQ("", run.err);
    }
    // Nothing resets the board within this test, so these totals cover the version run and all the
    // help runs together.
    const simboard::Counters counters = board->GetCounters();
    EXPECT_EQ(0u, counters.traceTotal);
    EXPECT_EQ(0u, counters.loads) << "the provider was loaded";
}

TEST_F(CliCommands, BadInputGetsOneLineAndStatus2AndTouchesNoPort) {
    // The message is only the start of what follows the program's name, so the tail of a line may
    // change without touching the table. Two cases rest on derived numbers. The 17 s are the
    // interval of 7 s, the check's 5 s and five waits of up to 1 s for the ISA bus, against a
    // timeout of 10 s. The window time-out of 31 s is refused although no --interval is given: the
    // program then takes 30 s for a timeout of 90 s.
    struct Case {
        const wchar_t *arguments;
        const char *message;
    } cases[] = {
        {L"", "no command given; use status, set, trigger, clear, keepalive"},
        {L"reboot", "unknown command \"reboot\"; use status, set"},
        {L"set", "set needs a setting and a value"},
        {L"set active", "set active needs a value; use on or off"},
        {L"set counter", "set counter needs a value; use 0 to 255"},
        {L"status now", "unexpected argument \"now\" after status; usage: status [--json | --prometheus]"},
        {L"trigger 5", "unexpected argument \"5\" after trigger"},
        {L"set active on off", "unexpected argument \"off\" after set active on"},
        {L"set counter 256", "counter 256 is out of range; use 0 to 255, or disable (0)"},
        {L"set counter -1", "counter -1 is out of range; use 0 to 255, or disable (0)"},
        {L"set counter \"\"", "counter \"\" is not a number"},
        {L"set mode hours", "mode value \"hours\" is not accepted; use second or minute"},
        {L"keepalive --timeout 0", "--timeout \"0\" is zero; use 1 to 255 seconds"},
        {L"keepalive --timeout 256m", "--timeout \"256m\" is longer than the watchdog can count"},
        {L"keepalive --timeout 10 --interval 10", "--interval \"10\" is not below the timeout; use 1 to 9 seconds"},
        {L"keepalive --interval 5", "keepalive needs --timeout T"},
        {L"keepalive stop --now", "unexpected argument \"--now\" after keepalive stop"},
        {L"keepalive --timeout 90 --require-process", "--require-process needs a value"},
        {L"keepalive --timeout 90 --heartbeat-file x --heartbeat-age 0", "--heartbeat-age \"0\" is zero"},
        {L"keepalive --timeout 90 --heartbeat-age 60", "--heartbeat-age needs --heartbeat-file"},
        {L"keepalive --timeout 90 --check-command \"x.exe\" --check-timeout 90",
         "--check-timeout \"90\" is not below the timeout"},
        // A healthy round at its slowest would refresh after the timeout.
        {L"keepalive --timeout 10 --interval 7 --check-command \"x.exe\" --check-timeout 5",
         "a healthy round could refresh the watchdog 17 s after the last refresh"},
        {L"keepalive --timeout 90 --min-free-memory 2GB", "--min-free-memory \"2GB\" is not a number"},
        {L"keepalive --timeout 90 --startup-grace soon", "--startup-grace \"soon\" is not a duration"},
        {L"keepalive --timeout 90 --shutdown-timeout 300m", "--shutdown-timeout \"300m\" is longer"},
        {L"keepalive --timeout 90 --log a.log --log b.log", "--log is given twice"},
        // One check twice would write one metric series twice.
        {L"keepalive --timeout 90 --require-process hmi.exe --require-process HMI.EXE",
         "--require-process \"HMI.EXE\" is given twice; give each check once"},
        {L"keepalive --timeout 90 --watch-process x", "unknown option \"--watch-process\" for keepalive"},
        // A window check: its program by image name, a time-out that never blocks and fits in a round.
        {L"keepalive --timeout 90 --responsive-window \"\"", "--responsive-window needs a value"},
        {L"keepalive --timeout 90 --responsive-window HMI\\hmi.exe",
         "--responsive-window \"HMI\\hmi.exe\" is neither an image name nor a program's full path"},
        {L"keepalive --timeout 90 --require-process C:\\HMI\\",
         "--require-process \"C:\\HMI\\\" is neither an image name nor a program's full path"},
        {L"keepalive --timeout 90 --responsive-window hmi.exe --window-timeout 0", "--window-timeout \"0\" is zero"},
        {L"service install --timeout 90 --responsive-window hmi.exe --window-timeout 31",
         "--window-timeout \"31\" is longer than the interval of 30 s"},
        {L"%$#@!", "unknown command \"%$#@!\""},
        {L"set counter 1e3", "counter \"1e3\" is not a number"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        const Finished run = Cli(c.arguments);
        // Status 2 stands for arguments that were refused; a board that cannot be reached gives 3,
        // as the tests further down expect.
        EXPECT_EQ(2u, run.exitCode);
        EXPECT_EQ("", run.out);
        EXPECT_EQ(0u, run.err.find(std::string("Tarrow_WDT_Cli: ") + c.message)) << run.err;
        // A single line end in the whole error text: the usage must not be printed after the
        // message.
        EXPECT_EQ(1u, std::count(run.err.begin(), run.err.end(), '\n')) << run.err;
    }
    // Totals over all the cases above. They stay at zero only if the arguments are checked in full
    // before the provider is loaded, for keepalive and service install too.
    const simboard::Counters counters = board->GetCounters();
    EXPECT_EQ(0u, counters.traceTotal);
    EXPECT_EQ(0u, counters.loads) << "the provider was loaded";
}

struct FailingCommand {
    const wchar_t *arguments;
};
// One-shot commands that need the board, so each has to fail in both tests below. Version and help
// are not among them because they work without loading the provider.
const FailingCommand kBoardCommands[] = {
    {L"status"}, {L"status --json"}, {L"set active on"}, {L"set mode minute"},
    {L"set counter 5"}, {L"trigger"}, {L"clear"},
};

// Nothing from the board on standard output; status still names a running
// keep-alive (another test's, in this prefix) in its one line.
void ExpectNothingButAKeepAliveLine(const std::string &out) {
    // 13 is the length of "Keep-alive : ". The first line end being the last character means that
    // nothing follows that line, such as a register value.
    EXPECT_TRUE(out.empty() || (out.compare(0, 13, "Keep-alive : ") == 0 && out.find('\n') == out.size() - 1)) << out;
}

// With the provider's file gone from the case folder, each command has to end with status 3 and
// one line that names the file to look for, and must not report a value or a success on standard
// output.
TEST_F(CliCommands, NoProviderGivesStatus3WithWhatToCheck) {
    RemoveProvider();
    for (const FailingCommand &c : kBoardCommands) {
        // The arguments are plain ASCII, so copying them character by character is enough to name
        // the case in a failure.
        SCOPED_TRACE(testing::Message() << std::string(c.arguments, c.arguments + wcslen(c.arguments)));
        const Finished run = Cli(c.arguments);
        EXPECT_EQ(3u, run.exitCode);
        ExpectNothingButAKeepAliveLine(run.out);
        EXPECT_EQ(0u, run.err.find("Tarrow_WDT_Cli: the port-I/O provider is not available")) << run.err;
        EXPECT_NE(std::string::npos, run.err.find("inpoutx64.dll")) << run.err;
        EXPECT_EQ(1u, std::count(run.err.begin(), run.err.end(), '\n')) << run.err;
    }
    EXPECT_EQ(0u, board->GetCounters().loads);
}

// The provider is in place here, but its driver is not open. The user gets the same status and
// opening words as with no provider at all. The number of loads is left unchecked, unlike above,
// because the library may have to load the provider to find this out; what counts is that no port
// is accessed.
TEST_F(CliCommands, ClosedDriverGivesStatus3AndTouchesNoPort) {
    board->SetDriverOpen(false);
    for (const FailingCommand &c : kBoardCommands) {
        SCOPED_TRACE(testing::Message() << std::string(c.arguments, c.arguments + wcslen(c.arguments)));
        const Finished run = Cli(c.arguments);
        EXPECT_EQ(3u, run.exitCode);
        ExpectNothingButAKeepAliveLine(run.out);
        EXPECT_EQ(0u, run.err.find("Tarrow_WDT_Cli: the port-I/O provider is not available")) << run.err;
    }
    EXPECT_EQ(0u, board->GetCounters().traceTotal);
}

}  // namespace
}  // namespace clitest
