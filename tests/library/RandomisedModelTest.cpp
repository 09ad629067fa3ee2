// Long random runs of all twelve functions in manual time, checked after
// every call against a small reference model of the watchdog. The seed is
// printed; TARROW_RANDOM_SEED replays a run.
#include <stdlib.h>

#include <iostream>
#include <random>

#include "LibraryFixture.h"

using namespace testsupport;

namespace {

// The watchdog as a user of the board understands it, one millisecond at a time.
struct ReferenceWatchdog {
    // These hold whole register bytes, not just the bits the model understands, so that they can
    // be compared directly with the board's registers.
    uint8_t active = 0, mode = 0, counter = 0, status = 0;
    uint32_t resets = 0;
    // Milliseconds into the current counting period.
    uint32_t sinceLastCount = 0;

    // Reached in two ways: the countdown arriving at zero in Pass, and a write of the trigger bit.
    // Both leave the same state and count one reset.
    void TimeOut() {
        status |= kTimeoutBit;
        counter = 0;
        sinceLastCount = 0;
        ++resets;
    }
    void Write(uint8_t reg, uint8_t value) {
        switch (reg) {
        case kActiveRegister: active = value; break;
        case kModeRegister: mode = value; break;
        // Writing the counter starts a full period, even when the last one was nearly over.
        case kCounterRegister: counter = value; sinceLastCount = 0; break;
        case kStatusRegister:
            // The trigger bit acts but is never stored. The written value goes in first, so that
            // TimeOut can then set the timeout bit on top of it.
            status = value & AllBut(kTriggerBit);
            if (value & kTriggerBit) TimeOut();
            break;
        }
    }
    void Pass(uint64_t ms) {
        for (; ms > 0; --ms) {
            if (!(active & kActiveBit) || counter == 0) {
                // A stopped watchdog collects no time, so its first count after a restart takes a
                // whole period.
                sinceLastCount = 0;
                continue;
            }
            // With a counter of 2 in seconds mode, 1000 ms leave 1 and 2000 ms time out. The
            // comparison is >= because the mode can change within a period: 30,000 ms gathered in
            // minute mode are already past the limit for seconds.
            if (++sinceLastCount >= ((mode & kMinuteBit) ? 60000u : 1000u)) {
                sinceLastCount = 0;
                if (--counter == 0) TimeOut();
            }
        }
    }
};

uint32_t ChooseSeed() {
    // Base 0 takes decimal or 0x notation; text that is no number gives seed 0.
    if (const char *fixed = getenv("TARROW_RANDOM_SEED")) return static_cast<uint32_t>(strtoul(fixed, nullptr, 0));
    return std::random_device()();
}

}  // namespace

TEST_F(LibraryTest, RandomRunsMatchTheReferenceModel) {
    const uint32_t seed = ChooseSeed();
    std::cout << "seed " << seed << " (replay with TARROW_RANDOM_SEED=" << seed << ")" << std::endl;
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 random(seed);
    auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto argument = [&](int top) {  // mostly valid, sometimes just outside or wild
        // Seven in ten arguments are valid, and one in ten each is -1, just above the top, or any
        // 32-bit value. The last may happen to be valid, so the expected result is worked out from
        // the value itself.
        switch (pick(0, 9)) {
        case 0: return -1;
        case 1: return top + 1;
        case 2: return static_cast<int>(random());
        default: return pick(0, top);
        }
    };

    Prepare();
    ReferenceWatchdog model;
    // Follows whether the provider should be loaded, which decides what Release returns.
    bool loaded = false;
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step));
        const int choice = pick(0, 11);
        int result = 0, expected = 0;
        switch (choice) {
        case 0: result = wdt->Library_Initial(); expected = 1; loaded = true; break;
        case 1:
            // Reduced to 0 or 1, since only zero and nonzero have a meaning here.
            result = wdt->Library_Release() != 0;
            expected = loaded;
            loaded = false;
            break;
        case 2: {
            // Version 1.0 gives 1 * 10 + 0 = 10; a variable left at -5 would give something else.
            int major = -5, minor = -5;
            wdt->Get_DLL_Version(&major, &minor);
            result = major * 10 + minor;
            expected = 10;
            break;
        }
        case 3: result = wdt->Get_Active(); expected = (model.active & kActiveBit) != 0; break;
        case 4: result = wdt->Get_Count_Mode(); expected = (model.mode & kMinuteBit) != 0; break;
        case 5: result = wdt->Get_Counter(); expected = model.counter; break;
        case 6: result = wdt->Get_Status(); expected = (model.status & kTimeoutBit) != 0; break;
        case 7: {
            const int value = argument(1);
            result = wdt->Set_Active(value);
            expected = (value == 0 || value == 1) ? 1 : -2;
            // Only the active bit may change; the register's other bits have to survive the call.
            // A refused value leaves the model as it was.
            if (expected == 1)
                model.Write(kActiveRegister, value ? (model.active | kActiveBit) : (model.active & AllBut(kActiveBit)));
            break;
        }
        case 8: {
            const int value = argument(1);
            result = wdt->Set_Count_Mode(value);
            expected = (value == 0 || value == 1) ? 1 : -2;
            if (expected == 1)
                model.Write(kModeRegister, value ? (model.mode | kMinuteBit) : (model.mode & AllBut(kMinuteBit)));
            break;
        }
        case 9: {
            const int value = argument(255);
            result = wdt->Set_Counter(value);
            expected = (value >= 0 && value <= 255) ? 1 : -2;
            if (expected == 1) model.Write(kCounterRegister, static_cast<uint8_t>(value));
            break;
        }
        case 10:
            result = wdt->Set_Trigger();
            expected = 1;
            // The model times out at once here: the counter drops to zero and one more reset is
            // expected.
            model.Write(kStatusRegister, model.status | kTriggerBit);
            break;
        case 11:
            result = wdt->Set_Status_Clear();
            expected = 1;
            model.Write(kStatusRegister, model.status & AllBut(kTimeoutBit));
            break;
        }
        // Functions 3 to 11 bind the provider on demand, even when the argument is refused with
        // -2. The version query, function 2, doesn't.
        if (choice >= 3) loaded = true;
        ASSERT_EQ(expected, result) << "function " << choice;

        // One wait in four may last up to two minutes, long enough for counts in minute mode; the
        // others are short and often end within a period.
        const int wait = pick(0, 3) == 0 ? pick(0, 120000) : pick(0, 1500);
        board->Advance(wait);
        model.Pass(wait);
        // The registers are read from the board, not through the library, so a wrong write shows
        // at the step that made it. Assertions end the run there, because later differences would
        // only follow from the first.
        ASSERT_EQ(model.active, Watchdog(kActiveRegister));
        ASSERT_EQ(model.mode, Watchdog(kModeRegister));
        ASSERT_EQ(model.counter, Watchdog(kCounterRegister));
        ASSERT_EQ(model.status, Watchdog(kStatusRegister));
        ASSERT_EQ(model.resets, board->GetCounters().resets);
    }
}
