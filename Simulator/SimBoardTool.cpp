// Console tool for the simulated board: look at the chip and change it while
// programs run on it. The board is the one TARROW_SIMBOARD_STATE names.
#include <stdio.h>
#include <string.h>

#include <string>

#include "Duration.h"
#include "SimBoard.h"
#include "WholeNumber.h"

namespace {

const char kUsage[] =
    "usage: SimBoard_Tool <command>\n"
    "  show                     watchdog registers, switches, clock and counters\n"
    "  trace [N]                the last N port accesses (default 40)\n"
    "  clear-trace              empty the trace and the interleave count\n"
    "  set REG VALUE [DEVICE]   write a register raw (default device 8), e.g. set 0xF1 30\n"
    "  driver open|closed       what IsInpOutDriverOpen answers\n"
    "  chip absent|present      absent: the ports read 0xFF and take no writes, as with no chip\n"
    "  sign-extend on|off       Inp32 hands back sign-extended bytes\n"
    "  clock real|manual        let time run, or move it only by 'advance'\n"
    "  advance TIME             manual time: 10 (s), 10s, 2m, 500ms\n"
    "  reset                    a fresh board: power-on chip, driver open, real time\n"
    "  reboot                   the machine restarts: count stopped, time-out status kept\n"
    "The board lives in the file named by TARROW_SIMBOARD_STATE (default: temp folder).\n";

// Decimal or 0x hex, at most `limit`.
bool ParseNumber(const char *text, unsigned long limit, unsigned long &value) {
    unsigned long long number = 0;
    // Over-long input arrives as 1000000000, above the limits used here (255 and 1048576), so it
    // is refused. Within the limit the narrowing cast loses nothing, and `value` keeps its default
    // on failure.
    if (!numbers::ParseDecimalOrHex(text, number) || number > limit) return false;
    value = static_cast<unsigned long>(number);
    return true;
}

// Matches whole words, case included, and leaves `value` alone when neither fits.
bool ParseSwitch(const char *text, const char *on, const char *off, bool &value) {
    if (strcmp(text, on) == 0) value = true;
    else if (strcmp(text, off) == 0) value = false;
    else return false;
    return true;
}

void Show(simboard::Board &board) {
    // The registers come from one copy, so they agree with each other even while programs write to
    // the chip. Reading the copy needs no unlock key and adds nothing to the trace. Counters and
    // switches are fetched by later calls and may be slightly newer.
    const chip::ChipState state = board.Chip();
    const uint8_t dev = chip::kWatchdogDevice;
    const uint8_t active = chip::Register(state, dev, chip::kActiveRegister);
    const uint8_t mode = chip::Register(state, dev, chip::kModeRegister);
    const uint8_t counter = chip::Register(state, dev, chip::kCounterRegister);
    const uint8_t status = chip::Register(state, dev, chip::kStatusRegister);
    const simboard::Counters counters = board.GetCounters();
    printf("board    %ls\n", board.Path().c_str());
    printf("chip     %s, ID 0x%02X%02X\n", board.ChipPresent() ? "present" : "absent (ports read 0xFF)",
           state.global[chip::kChipIdHigh], state.global[chip::kChipIdLow]);
    printf("config   %s, index 0x%02X, device %u\n", chip::IsOpen(state) ? "open" : "locked",
           state.index, state.global[chip::kDeviceSelect]);
    printf("0x30     0x%02X  %s\n", active, (active & chip::kActiveBit) ? "active" : "inactive");
    printf("0xF0     0x%02X  unit %s\n", mode, (mode & chip::kMinuteBit) ? "minute" : "second");
    printf("0xF1     0x%02X  counter %u%s\n", counter, counter, counter ? "" : " (disabled)");
    printf("0xF2     0x%02X  %s\n", status, (status & chip::kTimeoutBit) ? "time-out" : "running");
    printf("driver   %s, sign-extend %s, clock %s\n", board.DriverOpen() ? "open" : "closed",
           board.SignExtend() ? "on" : "off", board.ManualClock() ? "manual" : "real");
    printf("resets %u, interleaved %u, loads %u, FreeLibrary unloads %u, exit detaches %u, trace %llu\n",
           counters.resets, counters.interleaved, counters.loads, counters.freeLibraryUnloads,
           counters.exitDetaches, static_cast<unsigned long long>(counters.traceTotal));
}

void ShowTrace(simboard::Board &board, size_t last) {
    const std::vector<simboard::TraceEntry> trace = board.Trace();
    // With 100 entries and `last` 40, printing starts at entry 60. A `last` of 0 prints nothing,
    // and one beyond the trace's size prints it all.
    const size_t first = trace.size() > last ? trace.size() - last : 0;
    for (size_t i = first; i < trace.size(); ++i) {
        const simboard::TraceEntry &e = trace[i];
        // The byte comes before the port, with the arrow showing its direction: "out 0x87 -> 0x2E"
        // is a write to the index port.
        printf("%6u  %s 0x%02X %s 0x%02X\n", e.process,
               e.direction == simboard::Direction::Write ? "out" : "in ", e.value,
               e.direction == simboard::Direction::Write ? "->" : "<-", e.port);
    }
}

// Returns the exit code for a bad command line, 2, so that main can return the call directly. A
// board that cannot be opened gives 1.
int Fail(const char *message) {
    fprintf(stderr, "SimBoard_Tool: %s\n%s", message, kUsage);
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    const std::string command = argc > 1 ? argv[1] : "show";
    // Opened before the command is looked at, so even "help" needs a usable state file and creates
    // it when it does not exist.
    simboard::Board board;
    if (!board.IsOpen()) {
        fprintf(stderr, "SimBoard_Tool: cannot open the board file %ls\n", board.Path().c_str());
        return 1;
    }

    // Each branch checks the argument count along with the name, so a known command with too many
    // or too few arguments falls through to the final else.
    if (command == "show" && argc <= 2) {
        Show(board);
    } else if (command == "trace" && argc <= 3) {
        unsigned long last = 40;
        // The ring holds no more than kTraceCapacity entries, so a larger count is refused.
        // Without an argument `last` stays 40.
        if (argc == 3 && !ParseNumber(argv[2], simboard::Board::kTraceCapacity, last))
            return Fail("trace takes a count");
        ShowTrace(board, last);
    } else if (command == "clear-trace" && argc == 2) {
        board.ClearTrace();
    } else if (command == "set" && (argc == 4 || argc == 5)) {
        unsigned long reg = 0, value = 0, device = chip::kWatchdogDevice;
        // All arguments are parsed before the board is touched, so a mistake in the last one
        // changes nothing. The limit of 0xFF also makes the casts to uint8_t below exact.
        if (!ParseNumber(argv[2], 0xFF, reg) || !ParseNumber(argv[3], 0xFF, value) ||
            (argc == 5 && !ParseNumber(argv[4], 0xFF, device)))
            return Fail("set takes a register, a byte and optionally a device, each 0..255");
        board.SetRegister(static_cast<uint8_t>(device), static_cast<uint8_t>(reg),
                          static_cast<uint8_t>(value));
        Show(board);
    } else if (command == "driver" && argc == 3) {
        bool open = false;
        // The first word given to ParseSwitch is the one that means true, so its order has to fit
        // the setter's parameter.
        if (!ParseSwitch(argv[2], "open", "closed", open)) return Fail("driver takes open or closed");
        board.SetDriverOpen(open);
    } else if (command == "chip" && argc == 3) {
        bool present = false;
        if (!ParseSwitch(argv[2], "present", "absent", present)) return Fail("chip takes present or absent");
        board.SetChipPresent(present);
    } else if (command == "sign-extend" && argc == 3) {
        bool on = false;
        if (!ParseSwitch(argv[2], "on", "off", on)) return Fail("sign-extend takes on or off");
        board.SetSignExtend(on);
    } else if (command == "clock" && argc == 3) {
        bool manual = false;
        if (!ParseSwitch(argv[2], "manual", "real", manual)) return Fail("clock takes real or manual");
        // Switching to manual freezes the watchdog between calls, so that "advance" alone decides
        // when it counts.
        board.SetManualClock(manual);
    } else if (command == "advance" && argc == 3) {
        unsigned long long ms = 0;
        // "2m" gives 120000, "500ms" gives 500 and a bare "10" gives 10000, since a number without
        // a unit is in seconds.
        if (!numbers::ParseDurationMilliseconds(argv[2], ms))
            return Fail("advance takes a time such as 10 (seconds), 10s, 2m or 500ms");
        // Board::Advance ignores the time under the real clock, so without this test the command
        // would seem to succeed while nothing moved.
        if (!board.ManualClock()) return Fail("advance needs the manual clock (clock manual)");
        board.Advance(ms);
        Show(board);
    } else if (command == "reset" && argc == 2) {
        // Clears the counters and trace and returns the switches to their defaults, whereas
        // "reboot" below keeps all of these and restarts just the chip.
        board.Reset();
        Show(board);
    } else if (command == "reboot" && argc == 2) {
        board.Reboot();
        Show(board);
    } else if (command == "help" || command == "--help" || command == "-h") {
        // Help that was asked for goes to stdout with exit code 0; Fail prints the same text to
        // stderr.
        fputs(kUsage, stdout);
    } else {
        return Fail("unknown command or wrong arguments");
    }
    return 0;
}
