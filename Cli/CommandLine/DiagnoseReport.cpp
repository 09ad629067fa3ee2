/*
 * Turns one DiagnoseFacts snapshot into twelve items and renders them as text or JSON.
 * DiagnoseItems calls one function per item; each reads the facts and picks a state, a detail and,
 * through Warn or Fail, a hint. The items that need the chip's registers pass through Readable
 * first, so one cause higher up does not show as several failures. DiagnoseLines, DiagnoseJson and
 * DiagnoseFailed then work on the finished list and need no facts.
 */
#include "Cli/CommandLine/DiagnoseReport.h"

#include <stdio.h>

#include "Cli/CommandLine/StatusReport.h"
#include "DLL_source/ChipAccess/ChipRegisters.h"
#include "KeepAlive/Journal/FolderTrustText.h"
#include "ToolBase/Texts/DurationWords.h"
#include "ToolBase/Texts/JsonText.h"

namespace cli {

namespace {

using namespace ChipRegisters;

// Width of the name column. The state takes 6 characters before it, so details start after 21; the
// longest name, "administrator", has 13 and leaves two spaces.
const size_t kItemColumn = 15;

// The empty hint is what makes DiagnoseLines leave out the hint line and DiagnoseJson write null.
DiagnoseItem Ok(const char *item, const std::string &detail) { return {item, DiagnoseState::Ok, detail, ""}; }
DiagnoseItem Warn(const char *item, const std::string &detail, const std::string &hint) {
    return {item, DiagnoseState::Warn, detail, hint};
}
// This state alone makes DiagnoseFailed true, so choosing between Warn and Fail for an item also
// decides the overall result.
DiagnoseItem Fail(const char *item, const std::string &detail, const std::string &hint) {
    return {item, DiagnoseState::Fail, detail, hint};
}

// digits is a minimum width, filled with zeros: Hex(0x2E, 4) gives "0x002E". A larger value takes
// more digits and is not cut; eight digits with the prefix and the terminator need 11 of the 16
// bytes.
std::string Hex(unsigned value, int digits) {
    char text[16];
    snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

const char *StateWord(DiagnoseState state) {
    switch (state) {
    case DiagnoseState::Ok: return "OK";
    case DiagnoseState::Warn: return "WARN";
    case DiagnoseState::Fail: return "FAIL";
    }
    // Reached only by a value outside the three enumerators, which then reads as the worst state
    // and not as a good one.
    return "FAIL";
}

// True for a keep-alive that has stopped waiting and has a start tick. The null test comes first,
// since the other two follow the pointer.
bool Armed(const DiagnoseFacts &facts) {
    return facts.keepAlive && OwnerText(facts.keepAlive->waitingFor).empty() && facts.keepAlive->startTick != 0;
}

DiagnoseItem Administrator(const DiagnoseFacts &facts) {
    if (facts.administrator) return Ok("administrator", "running with administrator rights");
    return Warn("administrator", "not elevated",
                "run diagnose from an elevated prompt: the port driver, the service and the records need it");
}

DiagnoseItem Provider(const DiagnoseFacts &facts) {
    // The driver is judged only once the library is loaded. The folders are joined in search
    // order, so two of them read "A; B".
    if (!facts.providerLoaded) {
        std::string where;
        for (const std::string &folder : facts.providerSearched) where += (where.empty() ? "" : "; ") + folder;
        return Fail("provider", facts.providerName + " not found (looked in " + where + ")",
                    "put the board vendor's " + facts.providerName + " beside Tarrow_WDT_Cli.exe and install its driver");
    }
    if (!facts.driverOpen)
        return Fail("provider", facts.providerPath + ", its driver is not open",
                    "install the provider's kernel driver (the vendor's setup), run elevated, and check that no "
                    "policy blocks the driver");
    return Ok("provider", facts.providerPath + ", driver open");
}

DiagnoseItem Bus(const DiagnoseFacts &facts) {
    if (facts.busHeld)
        return Fail("bus lock", "held by another program for more than 1 s",
                    "another hardware tool keeps the ISA bus lock (Access_ISABUS.HTP.Method): close it, then try "
                    "again");
    return Ok("bus lock", "free");
}

// Why the chip's registers were not read, as the hint of each item that needs them.
const char kNotReadHint[] = "the chip is read only when the provider and the bus lock above are OK";

// The ID is held in an unsigned but ChipAnswers gets 16 bits. Without the bound, 0x12345 would be
// cut to 0x2345 and judged as another ID. chipRead goes first so that the default 0 of an ID never
// read is not judged at all.
bool ChipAnswersFor(const DiagnoseFacts &facts) {
    return facts.chipRead && facts.chipId <= 0xFFFF && ChipAnswers(static_cast<uint16_t>(facts.chipId));
}

DiagnoseItem Chip(const DiagnoseFacts &facts) {
    // A chip that was not read is a warning that points to the provider and bus items; one that
    // was read and gave no usable ID is a failure of its own.
    if (!facts.chipRead) return Warn("chip", "not read", kNotReadHint);
    if (!ChipAnswersFor(facts))
        return Fail("chip", "ID " + Hex(facts.chipId, 4) + ": no configuration chip answers at 0x2E",
                    "a board without this chip, or a port-I/O driver that is blocked: no watchdog protects this "
                    "machine");
    return Ok("chip", "ID " + Hex(facts.chipId, 4) + " at 0x2E");
}

// The items past the chip need one that answers.
bool Readable(const DiagnoseFacts &facts, const char *item, DiagnoseItem &notRead) {
    // Fills notRead only when it returns false, with a reason that tells the two cases apart. Both
    // are warnings: when no chip answers, the failure is already counted by the chip item.
    if (!facts.chipRead) {
        notRead = Warn(item, "not read", kNotReadHint);
        return false;
    }
    if (!ChipAnswersFor(facts)) {
        notRead = Warn(item, "not read", "no chip answers (above)");
        return false;
    }
    return true;
}

DiagnoseItem Device(const DiagnoseFacts &facts) {
    DiagnoseItem notRead;
    if (!Readable(facts, "device 8", notRead)) return notRead;
    if (facts.activation & kDeviceActiveBit) return Ok("device 8", "active (register 0x30 bit 0)");
    // An inactive device is odd only if the keep-alive has armed it. One that still waits is not
    // expected to have switched it on, so that case goes on to the OK below.
    if (Armed(facts))
        return Warn("device 8", "inactive while a keep-alive runs (register 0x30 bit 0)",
                    "another program switched the watchdog off: the keep-alive switches it on at its next round; "
                    "if it stays off, see the keep-alive's log");
    return Ok("device 8", "inactive (register 0x30 bit 0): normal while no keep-alive runs, which switches it on");
}

DiagnoseItem Watchdog(const DiagnoseFacts &facts) {
    DiagnoseItem notRead;
    if (!Readable(facts, "watchdog", notRead)) return notRead;
    const bool minutes = (facts.mode & kMinuteUnitBit) != 0;
    // Keeps the low byte, the 0 to 255 a counter can hold: a raw 0x105 counts as 5. With the
    // minute bit set that reads "5 min left", without it "5 s left".
    const unsigned counter = facts.counter & 0xFF;
    const std::string unit = std::string("unit ") + (minutes ? "minute" : "second");
    // The order of the tests matters from here: a counter of 0 is stopped whether or not the
    // device is active, and the inactive case has to be gone before the texts that say "counting".
    if (counter == 0) return Ok("watchdog", unit + ", counter 0 (stopped)");
    const std::string left = std::to_string(counter) + (minutes ? " min" : " s") + " left";
    if (!(facts.activation & kDeviceActiveBit))
        return Ok("watchdog", unit + ", counter " + std::to_string(counter) + ", not counting while inactive");
    if (facts.keepAlive) return Ok("watchdog", unit + ", counting, " + left + ", fed by the keep-alive");
    return Warn("watchdog", unit + ", counting, " + left + ": the firmware started the watchdog",
                "it resets this machine when the count runs out: start the keep-alive, or switch the watchdog off "
                "in the BIOS setup (Tarrow_WDT_Cli set counter 0 stops it until the next boot)");
}

DiagnoseItem LastRestart(const DiagnoseFacts &facts) {
    DiagnoseItem notRead;
    if (!Readable(facts, "last restart", notRead)) return notRead;
    if (!(facts.status & kTimeoutStatusBit)) return Ok("last restart", "time-out status clear");
    // The same status bit is read two ways: after a recorded self-test the time-out was wanted and
    // stays OK, otherwise it is a warning.
    if (facts.selfTestRecorded)
        return Ok("last restart", "time-out status set: the self-test reset the machine as expected");
    return Warn("last restart", "time-out status set: the last restart was caused by the watchdog",
                "the next keep-alive start records it in the reset history (history) and clears it; see why there");
}

DiagnoseItem KeepAlive(const DiagnoseFacts &facts) {
    // Has to come first, as the calls below follow the pointer. Not running is a warning, so by
    // itself it does not make diagnose fail.
    if (!facts.keepAlive)
        return Warn("keep-alive", "not running: nothing feeds the watchdog, so nothing protects this machine",
                    "after selftest --reset, start it: Tarrow_WDT_Cli service install --timeout 5m <checks>");
    const std::string text = KeepAliveStatusText(facts.keepAlive, facts.nowTick);
    // Waiting is tested before responding, so a keep-alive that never armed the watchdog gets the
    // hint about its cause and not the one about stopped rounds. Both later calls use the same
    // nowTick, so text and verdict speak of one moment.
    if (!OwnerText(facts.keepAlive->waitingFor).empty())
        return Fail("keep-alive", text, "it has not armed the watchdog: see the items above");
    if (!KeepAliveResponding(*facts.keepAlive, facts.nowTick))
        return Fail("keep-alive", text, "its rounds stopped: the watchdog resets this machine unless they go on");
    return Ok("keep-alive", text);
}

DiagnoseItem Service(const DiagnoseFacts &facts) {
    if (!facts.serviceRegistered) return Ok("service", "not registered");
    const std::string detail = "registered, " + facts.serviceState + ", options: " + facts.serviceOptions;
    // Only the exact word "running" passes. A service in another state is reported for that first;
    // the remark about checks by name alone shows once it runs.
    if (facts.serviceState != "running")
        return Warn("service", detail,
                    "start it (sc start Tarrow_WDT_KeepAlive), and see its events in the Application log");
    if (!facts.serviceNameAlone.empty())
        return Warn("service", detail + "; " + facts.serviceNameAlone,
                    "install it again with each program's full path (--require-process \"C:\\Program Files\\HMI\\hmi.exe\")");
    return Ok("service", detail);
}

DiagnoseItem Records(const DiagnoseFacts &facts) {
    // A missing folder is OK because the keep-alive makes it. The two cases that break share the
    // warning below, and a value without a case would end there too.
    switch (facts.recordFolderTrust) {
    case FolderTrust::Trusted: return Ok("records", facts.recordFolder + " (only administrators can change it)");
    case FolderTrust::Missing: return Ok("records", facts.recordFolder + " not made yet: the keep-alive makes it");
    case FolderTrust::UsersCanChange:
    case FolderTrust::Link: break;
    }
    return Warn("records", UntrustedRecordFolderProblem(facts.recordFolder, facts.recordFolderTrust),
                "the keep-alive keeps no reset history there: remove the folder, and the next start makes it anew");
}

DiagnoseItem EventSource(const DiagnoseFacts &facts) {
    if (facts.eventSourceRegistered) return Ok("event source", "registered");
    // A missing source matters only with a service registered, since nothing else writes to the
    // event log.
    if (facts.serviceRegistered)
        return Warn("event source", "not registered: the service's events have no text in Event Viewer",
                    "run service install again, which registers it");
    return Ok("event source", "not registered (only the service writes to the event log)");
}

DiagnoseItem Metrics(const DiagnoseFacts &facts) {
    // The path comes from the service's options, so an empty one means either that the options
    // name no file or that there is no service to ask.
    if (facts.metricsFile.empty())
        return Ok("metrics file", facts.serviceRegistered ? "not used (no --metrics-file in the service's options)"
                                                          : "none known (the service's options are read)");
    if (!facts.metricsFileFound)
        return Warn("metrics file", facts.metricsFile + " not written yet",
                    "the keep-alive writes it each round once armed: see its log, and the folder's rights");
    const std::string detail = facts.metricsFile + " written " + SecondsText(facts.metricsAgeSeconds) + " ago";
    // Strictly greater: with a limit of 70 s, a file 70 s old is still OK and one 71 s old is not.
    if (facts.metricsAgeSeconds > facts.metricsStaleAfterSeconds)
        return Warn("metrics file", detail + ": no longer written each round",
                    "the keep-alive does not run, or cannot write it: see its log");
    return Ok("metrics file", detail);
}

}  // namespace

std::vector<DiagnoseItem> DiagnoseItems(const DiagnoseFacts &facts) {
    // This order is the order of the output, and hints rely on it: "above" in the chip, register
    // and keep-alive items means that the provider, the bus lock and the chip come earlier.
    return {Administrator(facts), Provider(facts), Bus(facts),     Chip(facts),    Device(facts),
            Watchdog(facts),      LastRestart(facts), KeepAlive(facts), Service(facts), Records(facts),
            EventSource(facts),   Metrics(facts)};
}

std::string DiagnoseLines(const std::vector<DiagnoseItem> &items) {
    std::string text;
    for (const DiagnoseItem &item : items) {
        std::string line = StateWord(item.state);
        line.resize(6, ' ');
        line += item.item;
        // Pads to 21 characters, or by one space when the name is too long: "administrator" makes
        // 19 and is padded to 21, while a name of 15 makes 21 and gets 22. Name and detail
        // therefore never touch.
        line.resize(6 + kItemColumn > line.size() + 1 ? 6 + kItemColumn : line.size() + 1, ' ');
        text += line + item.detail + "\n";
        if (!item.hint.empty()) text += "      hint: " + item.hint + "\n";
    }
    return text;
}

std::string DiagnoseJson(const std::vector<DiagnoseItem> &items) {
    std::string json = "[";
    for (const DiagnoseItem &item : items) {
        // A size above 1 means that something follows the opening bracket, so every item but the
        // first gets a comma. An empty list gives "[]".
        json += (json.size() > 1 ? "," : "") + std::string("{\"item\":") + JsonString(item.item) +
                ",\"state\":" + JsonString(StateWord(item.state)) + ",\"detail\":" + JsonString(item.detail) +
                ",\"hint\":" + (item.hint.empty() ? std::string("null") : JsonString(item.hint)) + "}";
    }
    return json + "]";
}

// Warnings do not count, and an empty list gives false.
bool DiagnoseFailed(const std::vector<DiagnoseItem> &items) {
    for (const DiagnoseItem &item : items)
        if (item.state == DiagnoseState::Fail) return true;
    return false;
}

// An interval of 30 s gives 2 x 30 + 10 = 70 s. The 2ull makes the sum 64 bits wide; unsigned long
// has 32 on Windows, where doubling a large interval would wrap.
unsigned long long MetricsStaleAfterSeconds(unsigned long intervalSeconds) { return 2ull * intervalSeconds + 10; }

}  // namespace cli
