// Commissioning a machine, as a field engineer does it: diagnose says item
// by item whether it is protected; selftest --reset proves the board resets
// it; a keep-alive on a board without the chip never feeds a watchdog that
// does not answer. The real program on the simulated board, in manual time.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BusHeld.h"
#include "CliCase.h"
#include "FileText.h"
#include "JsonObjects.h"
#include "PortTrace.h"
#include "WaitUntil.h"

namespace clitest {
namespace {

using namespace testsupport;


// Runs the diagnose, selftest and keepalive commands as child processes and checks them from
// outside: exit code, printed text, board registers and port trace. Diagnose() runs its command
// twice, as lines and as JSON, and returns a Diagnosis that the tests query by item name. A
// long-running command is started, awaited by a phrase in its output, and then the test changes
// registers or advances the board's clock under it. Board time stands still between Advance calls,
// so a count of 120 or 10 reads exactly that until the test moves it.
class CliCommissioning : public CliCase {
protected:
    void SetUp() override {
        CliCase::SetUp();
        // A fatal failure in the base SetUp leaves just that function, so without this return the
        // lines below would run on a fixture that is not fully built.
        if (HasFatalFailure()) return;
        board->SetManualClock(true);
        ForgetRecords();
    }

    // A console keep-alive, running once it said so.
    std::unique_ptr<ChildProcess> StartKeepAlive(const std::wstring &options) {
        std::unique_ptr<ChildProcess> keepAlive = StartCli(L"keepalive " + options);
        // EXPECT, because gtest's ASSERT macros need a function that returns void. After a failed
        // wait the caller still gets the process, and the test goes on.
        EXPECT_TRUE(keepAlive->WaitForOutput("keep-alive started", kWaitMs)) << keepAlive->Err();
        return keepAlive;
    }
    // The stop goes through a second process, as an operator would give it. The wait then ensures
    // that the keep-alive is gone before the caller counts writes or starts another one. Its own
    // exit code is not checked here.
    void StopKeepAlive(std::unique_ptr<ChildProcess> &keepAlive) {
        EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
        EXPECT_TRUE(keepAlive->WaitForExit(kWaitMs));
    }

    // Register writes of any process to the chip's registers: diagnose makes none.
    size_t RegisterWritesTo(std::initializer_list<uint8_t> registers) {
        // Sums over the whole trace, so a test that has already run a keep-alive must compare with
        // an earlier sum instead of with 0.
        size_t writes = 0;
        for (uint8_t reg : registers) writes += RegisterWrites(board->Trace(), reg).size();
        return writes;
    }
};

// One run of diagnose, as lines and as JSON: the line of each item, its
// state, detail and hint, and the exit status, which both runs share.
struct Diagnosis {
    DWORD exitCode = 0;
    std::string lines;
    std::vector<JsonObject> items;

    // The pointer leads into items, so it is good only while this Diagnosis lives and its items
    // stay unchanged. An unknown name gives null, which the three readers below turn into a
    // placeholder text.
    const JsonObject *Item(const std::string &name) const {
        for (const JsonObject &item : items)
            if (item.at("item") == name) return &item;
        return nullptr;
    }
    std::string State(const std::string &name) const {
        const JsonObject *item = Item(name);
        // An item that is not there and a state that is null both read "(missing)", so a test
        // fails with a readable text instead of dereferencing null.
        return item && item->at("state") ? *item->at("state") : "(missing)";
    }
    std::string Detail(const std::string &name) const {
        const JsonObject *item = Item(name);
        return item && item->at("detail") ? *item->at("detail") : "(missing)";
    }
    std::string Hint(const std::string &name) const {
        const JsonObject *item = Item(name);
        // "(none)" is the normal answer for an OK item, whose hint is null, but an unknown name
        // gives it too. It does not prove that the item exists.
        return item && item->at("hint") ? *item->at("hint") : "(none)";
    }
    // The item's line as printed, and the hint line below it when there is one.
    std::string LineOf(const std::string &name) const {
        const std::string state = State(name);
        // Rebuilds the start of the printed line: the state padded to six columns, then the name
        // and a space. "OK" gets four spaces and "WARN" two, so the search finds the item's own
        // line and not a mention of its name in another text.
        const size_t at = lines.find(state + std::string(6 - state.size(), ' ') + name + " ");
        if (at == std::string::npos) return "(no line)";
        size_t end = lines.find('\n', at);
        // The hint prefix is six spaces and "hint: ", 12 characters. When the next line starts
        // with it, the end moves on to that line's end, so the result holds both lines with the
        // line break between them.
        if (lines.compare(end + 1, 12, "      hint: ") == 0) end = lines.find('\n', end + 1);
        return lines.substr(at, end - at);
    }
};

// A free function cannot call the fixture's Cli, so the caller passes it in. The board must not
// change between the two runs, since their results are compared with each other.
Diagnosis Diagnose(const std::function<Finished(const std::wstring &)> &cli) {
    Diagnosis diagnosis;
    const Finished lines = cli(L"diagnose");
    const Finished json = cli(L"diagnose --json");
    diagnosis.exitCode = lines.exitCode;
    diagnosis.lines = lines.out;
    EXPECT_EQ(lines.exitCode, json.exitCode) << "the same verdict either way";
    EXPECT_TRUE(ParseJsonObjects(json.out, diagnosis.items)) << json.out;
    // A new diagnose item must be counted here too, or every test that calls Diagnose fails.
    EXPECT_EQ(12u, diagnosis.items.size()) << json.out;
    for (const JsonObject &item : diagnosis.items) {
        EXPECT_EQ(4u, item.size()) << "item, state, detail, hint";
        // A missing key becomes an empty state, which fails the next expectation.
        const std::string state = item.count("state") && item.at("state") ? *item.at("state") : "";
        EXPECT_TRUE(state == "OK" || state == "WARN" || state == "FAIL") << state;
        // Compares two truth values, so it fails both for an OK with a hint and for a WARN or FAIL
        // without one.
        EXPECT_EQ(state == "OK", !item.at("hint")) << "a hint with each WARN and FAIL, none with OK";
        const std::string name = item.count("item") && item.at("item") ? *item.at("item") : "";
        EXPECT_NE(std::string::npos, lines.out.find(name + " ")) << "the same items as lines: " << name;
    }
    return diagnosis;
}

struct DiagnoseCase {
    const char *name;
    // Runs after the board was reset and the provider copied back, so a row needs to state just
    // its difference from a sound machine.
    std::function<void()> prepare;
    const char *item;
    const char *state;
    const char *detail;  // a part of it
    const char *hint;    // a part of it; empty for OK
    // In the rows below, a FAIL goes with 1, while OK and WARN go with 0: a warning alone does not
    // fail the command.
    DWORD exitCode;
};

TEST_F(CliCommissioning, DiagnoseSaysEachProblemWithItsHint) {
    const DiagnoseCase cases[] = {
        {"provider missing", [this] { RemoveProvider(); }, "provider", "FAIL",
         "inpoutx64.dll not found (looked in ", "put the board vendor's inpoutx64.dll beside Tarrow_WDT_Cli.exe", 1},
        {"driver closed", [this] { board->SetDriverOpen(false); }, "provider", "FAIL",
         "inpoutx64.dll, its driver is not open", "install the provider's kernel driver", 1},
        {"chip absent", [this] { board->SetChipPresent(false); }, "chip", "FAIL",
         "ID 0xFFFF: no configuration chip answers at 0x2E", "a board without this chip", 1},
        {"a chip ID of 0", [this] {
             // The chip stays present here and both ID bytes read 0, so diagnose has to take
             // 0x0000 for no chip just as it takes 0xFFFF.
             board->SetRegister(0, chip::kChipIdHigh, 0);
             board->SetRegister(0, chip::kChipIdLow, 0);
         }, "chip", "FAIL", "ID 0x0000: no configuration chip answers at 0x2E", "a board without this chip", 1},
        {"device inactive, no keep-alive", [] {}, "device 8", "OK",
         "inactive (register 0x30 bit 0): normal while no keep-alive runs", "", 0},
        {"firmware-started watchdog", [this] {
             // Set directly on the board with no keep-alive running, which is the state that
             // diagnose puts down to the firmware.
             SetWatchdog(kActiveRegister, kActiveBit);
             SetWatchdog(kCounterRegister, 120);
         }, "watchdog", "WARN", "unit second, counting, 120 s left: the firmware started the watchdog",
         "it resets this machine when the count runs out: start the keep-alive", 0},
        {"status bit set", [this] { SetWatchdog(kStatusRegister, kTimeoutBit); }, "last restart",
         "WARN", "time-out status set: the last restart was caused by the watchdog",
         "the next keep-alive start records it", 0},
    };
    for (const DiagnoseCase &c : cases) {
        SCOPED_TRACE(c.name);
        board->Reset();
        board->SetManualClock(true);
        // Puts back the DLL that the first row removed; without it the later rows would fail at
        // the provider.
        folder->CopyProvider();
        c.prepare();
        const Diagnosis found = Diagnose([&](const std::wstring &args) { return Cli(args); });
        EXPECT_EQ(c.exitCode, found.exitCode) << found.lines;
        EXPECT_EQ(c.state, found.State(c.item)) << found.lines;
        EXPECT_NE(std::string::npos, found.Detail(c.item).find(c.detail)) << found.Detail(c.item);
        const std::string line = found.LineOf(c.item);
        EXPECT_NE(std::string::npos, line.find(c.detail)) << line;
        // Rows without a hint need no check here, as Diagnose already requires a null hint with
        // OK.
        if (*c.hint) {
            EXPECT_NE(std::string::npos, found.Hint(c.item).find(c.hint)) << found.Hint(c.item);
            // Looks for the whole hint from the JSON run, not just the table's part of it, so the
            // two forms of output must agree word for word.
            EXPECT_NE(std::string::npos, line.find("\n      hint: " + found.Hint(c.item))) << line;
        }
        // The changes made by prepare do not count as port writes, so the expected sum is 0 even
        // in rows that set these same registers.
        EXPECT_EQ(0u, RegisterWritesTo({kActiveRegister, kModeRegister, kCounterRegister, kStatusRegister,
                                        chip::kChipIdHigh, chip::kChipIdLow}))
            << "diagnose only reads";
    }
    // Relies on the status-bit row being the last in the table: the loop resets the board at the
    // start of a row, so what the last row left is still there.
    EXPECT_EQ(kTimeoutBit, Watchdog(kStatusRegister)) << "the status bit stays as it was";
}

TEST_F(CliCommissioning, DiagnoseSaysABusHeldByAnotherProgram) {
    // Diagnose runs twice and waits about 1 s for the lock each time, so the hold has to outlast
    // both waits or the two runs would differ.
    const BusHeld held(5000);
    const Diagnosis found = Diagnose([&](const std::wstring &args) { return Cli(args); });
    EXPECT_EQ(1u, found.exitCode);
    EXPECT_EQ("FAIL", found.State("bus lock"));
    EXPECT_EQ("held by another program for more than 1 s", found.Detail("bus lock"));
    EXPECT_NE(std::string::npos, found.Hint("bus lock").find("another hardware tool keeps the ISA bus lock"));
    EXPECT_EQ("WARN", found.State("chip")) << "not read behind a held bus";
    // The trace total counts reads as well as writes, so this is stricter than the check for
    // register writes above.
    EXPECT_EQ(0u, board->GetCounters().traceTotal) << "no port touched without the lock";
}

// With a keep-alive armed and feeding: nothing fails, and the keep-alive is
// named; Active switched off under it is a warning, not the normal off.
TEST_F(CliCommissioning, DiagnoseWithAKeepAliveRunningIsAllGood) {
    std::unique_ptr<ChildProcess> keepAlive = StartKeepAlive(L"--timeout 60 --interval 50");
    Diagnosis found = Diagnose([&](const std::wstring &args) { return Cli(args); });
    EXPECT_EQ(0u, found.exitCode) << found.lines;
    // Rules out FAIL alone; a WARN on some other item is accepted, and the items that must be OK
    // are named below.
    for (const JsonObject &item : found.items) EXPECT_NE("FAIL", *item.at("state")) << *item.at("item");
    EXPECT_EQ("OK", found.State("provider"));
    EXPECT_EQ("OK", found.State("chip"));
    EXPECT_EQ("ID 0x5A21 at 0x2E", found.Detail("chip"));
    EXPECT_EQ("active (register 0x30 bit 0)", found.Detail("device 8"));
    EXPECT_EQ("OK", found.State("watchdog"));
    EXPECT_NE(std::string::npos, found.Detail("watchdog").find("fed by the keep-alive"));
    EXPECT_EQ("OK", found.State("keep-alive"));
    EXPECT_NE(std::string::npos,
              found.Detail("keep-alive").find("console, process " + std::to_string(keepAlive->Id())));

    // A keep-alive round restores Active when it finds it off. With an interval of 50 s the next
    // round is far away, so diagnose sees the register while it is still 0; a short interval would
    // make this a race.
    SetWatchdog(kActiveRegister, 0);
    found = Diagnose([&](const std::wstring &args) { return Cli(args); });
    EXPECT_EQ("WARN", found.State("device 8"));
    EXPECT_NE(std::string::npos, found.Hint("device 8").find("another program switched the watchdog off"));
    StopKeepAlive(keepAlive);
}

// A board without the chip reads 0xFF: the console keep-alive exits 3 and
// writes nothing, and its status bit is no reset.
TEST_F(CliCommissioning, AConsoleKeepAliveOnABoardWithoutTheChipExits3) {
    board->SetChipPresent(false);
    // Not StartKeepAlive, which expects the "keep-alive started" message that must not come here.
    std::unique_ptr<ChildProcess> run = StartCli(L"keepalive --timeout 30");
    EXPECT_EQ(3u, run->Wait(kWaitMs));
    // Position 0: the message must be the first thing on the error output.
    EXPECT_EQ(0u, run->Err().find("Tarrow_WDT_Cli: no watchdog answers at 0x2E: ")) << run->Err();
    // With 0xFF every bit reads as set, the time-out bit included, so a status taken at face value
    // would report a reset that never happened.
    EXPECT_EQ(std::string::npos, run->Out().find("previous restart")) << run->Out();
    EXPECT_EQ(std::vector<Sequence>{ChipIdSequence(0xFFFF)}, SequencesOf(board->Trace(), run->Id()))
        << "the chip's ID, and nothing after it";
    EXPECT_EQ(0u, RegisterWritesTo({kActiveRegister, kModeRegister, kCounterRegister, kStatusRegister}));
    EXPECT_EQ("", ReadFileText(RecordsFolder() + L"reset-history.a.txt")) << "no reset recorded";
    // Stop gives 0 when it has stopped a keep-alive, so 1 shows that none is registered as running
    // any more.
    EXPECT_EQ(1u, Cli(L"keepalive stop").exitCode) << "the machine is free again";
}

TEST_F(CliCommissioning, SelfTestRefusals) {
    {
        const Finished noReset = Cli(L"selftest");
        EXPECT_EQ(2u, noReset.exitCode);
        EXPECT_NE(std::string::npos, noReset.err.find("selftest needs --reset")) << noReset.err;
    }
    {
        const Finished noTerminal = Cli(L"selftest --reset");
        EXPECT_EQ(2u, noTerminal.exitCode);
        EXPECT_NE(std::string::npos, noTerminal.err.find("with no terminal to ask, it runs only with --yes"))
            << noTerminal.err;
    }
    {
        std::unique_ptr<ChildProcess> keepAlive = StartKeepAlive(L"--timeout 60 --interval 50");
        // The arming write is already in this count. The 50 s interval keeps a regular feed from
        // falling between the two counts and being mistaken for a write by selftest.
        const size_t before = RegisterWrites(board->Trace(), kCounterRegister).size();
        const Finished running = Cli(L"selftest --reset --yes");
        EXPECT_EQ(5u, running.exitCode);
        EXPECT_NE(std::string::npos, running.err.find("a keep-alive is running (process " +
                                                      std::to_string(keepAlive->Id())))
            << running.err;
        EXPECT_EQ(before, RegisterWrites(board->Trace(), kCounterRegister).size());
        StopKeepAlive(keepAlive);
    }
    // Taken once the keep-alive has stopped, so its arming and stopping writes are in the baseline
    // and whatever comes on top would be from the refused self-tests below.
    const size_t keepAliveWrites = RegisterWritesTo({kCounterRegister, kActiveRegister});
    {
        SetWatchdog(kStatusRegister, kTimeoutBit);
        const Finished set = Cli(L"selftest --reset --yes");
        EXPECT_EQ(1u, set.exitCode);
        EXPECT_NE(std::string::npos, set.err.find("the time-out status is already set")) << set.err;
        // The refusal must leave the bit alone: it may stand for a real watchdog reset that the
        // next keep-alive start has yet to record.
        EXPECT_EQ(kTimeoutBit, Watchdog(kStatusRegister));
        // Cleared so that the next block meets the missing chip and not this refusal again.
        SetWatchdog(kStatusRegister, 0);
    }
    {
        // The chip is not put back, so a block that needs it has to come before this one.
        board->SetChipPresent(false);
        const Finished absent = Cli(L"selftest --reset --yes");
        EXPECT_EQ(3u, absent.exitCode);
        EXPECT_NE(std::string::npos, absent.err.find("no watchdog answers at 0x2E")) << absent.err;
    }
    EXPECT_EQ(keepAliveWrites, RegisterWritesTo({kCounterRegister, kActiveRegister})) << "the refusals write nothing";
}

// The board times out and the process lives on: the reset output is not
// wired. Then a board that does reset: the machine (the process) ends with
// the time-out, and after the reboot diagnose and the keep-alive say that the
// self-test did it, which the history keeps as kind selftest.
TEST_F(CliCommissioning, SelfTestFindsAnUnwiredResetThenOneThatWorks) {
    {
        std::unique_ptr<ChildProcess> test = StartCli(L"selftest --reset --yes");
        // Advancing before the counter is armed would let the 10 s pass on a board that is not
        // counting, and the time-out would never come.
        ASSERT_TRUE(test->WaitForOutput("the watchdog is armed for 10 s", kWaitMs)) << test->Err();
        EXPECT_NE(std::string::npos, test->Out().find("THIS MACHINE WILL RESET within 10 s")) << test->Out();
        EXPECT_EQ(10, Watchdog(kCounterRegister));
        EXPECT_EQ(kActiveBit, Watchdog(kActiveRegister) & kActiveBit);
        // 10000 ms is exactly the armed count of 10 in seconds, so the time-out falls at the end
        // of this step.
        board->Advance(10000);
        ASSERT_EQ(kTimeoutBit, Watchdog(kStatusRegister) & kTimeoutBit) << "timed out";
        EXPECT_EQ(1u, test->Wait(kWaitMs));
        EXPECT_NE(std::string::npos,
                  test->Err().find("the watchdog timed out but this machine kept running: its reset output is not "
                                   "wired (BIOS setting or jumper)"))
            << test->Err();
        // A feed would show as a further value between the two: {10, 10, 0}, for example.
        EXPECT_EQ((std::vector<uint8_t>{10, 0}), RegisterWrites(board->Trace(), kCounterRegister, test->Id()))
            << "the 10 s count, never fed, then counter 0";
        EXPECT_EQ(0, Watchdog(kCounterRegister));
        EXPECT_EQ(0, Watchdog(kStatusRegister) & kTimeoutBit) << "its own time-out is no reset to record";
        EXPECT_NE(std::string::npos, ReadFileText(RecordsFolder() + L"keepalive-health.a.txt").find("self-test-failed"));
    }
    {
        // This start also proves that the first run cleaned up, because a time-out status still
        // set would make selftest refuse with exit code 1.
        std::unique_ptr<ChildProcess> test = StartCli(L"selftest --reset --yes");
        ASSERT_TRUE(test->WaitForOutput("the watchdog is armed for 10 s", kWaitMs)) << test->Err();
        board->Advance(10000);
        test->Kill();  // the board resets the machine: nothing of the process goes on
        const Finished reboot = testsupport::Run(L"\"" + BinFolder() + L"SimBoard_Tool.exe\" reboot", folder->Path());
        ASSERT_EQ(0u, reboot.exitCode);
    }
    // The same status bit gave a WARN in the table test. It is OK here because the killed run left
    // word of itself behind. As diagnose only reads, the bit is still there for the keep-alive
    // below.
    const Diagnosis found = Diagnose([&](const std::wstring &args) { return Cli(args); });
    EXPECT_EQ("OK", found.State("last restart"));
    EXPECT_EQ("time-out status set: the self-test reset the machine as expected", found.Detail("last restart"));

    const std::wstring log = folder->File(L"keepalive.log");
    std::unique_ptr<ChildProcess> keepAlive = StartCli(L"keepalive --timeout 60 --interval 50 --log \"" + log + L"\"");
    // With --log the events go to the file and not to the console, so StartKeepAlive's wait on the
    // output would not see the start.
    ASSERT_TRUE(WaitUntil([&] { return ReadFileText(log).find("keep-alive started") != std::string::npos; }, kWaitMs))
        << ReadFileText(log);
    EXPECT_NE(std::string::npos, ReadFileText(log).find("the self-test reset the machine as expected"))
        << ReadFileText(log);
    // One restart must not be told twice, once as the self-test and once as a real watchdog reset.
    EXPECT_EQ(std::string::npos, ReadFileText(log).find("the previous restart was caused by the watchdog"));
    StopKeepAlive(keepAlive);
    const Finished history = Cli(L"history --json");
    EXPECT_NE(std::string::npos, history.out.find("\"kind\":\"selftest\"")) << history.out;
}

}  // namespace
}  // namespace clitest
