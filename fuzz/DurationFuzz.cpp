// One duration text from fuzz input, read the ways the programs read it: as
// a duration in seconds and in milliseconds, as a keep-alive timeout and as
// a refresh interval. Checks the grammar, the value, and the rounding the
// keep-alive plan promises.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "CounterRange.h"
#include "Duration.h"
#include "FuzzCheck.h"
#include "KeepAlive/Plan/KeepAliveOptions.h"
#include "PlanCheck.h"

namespace {

// The longest timeout the watchdog counts: 255 minutes. Values beyond it may
// saturate, but must stay beyond it.
const unsigned long long kLongest = terms::kMaxCounter * 60ull;

// Digits with an optional "s", "m" or "h": the form Duration.h documents. `exact`
// is the value in seconds, capped just above anything that matters.
bool WellFormed(const std::string &text, unsigned long long &exact) {
    size_t digits = 0;
    unsigned long long value = 0;
    const unsigned long long cap = kLongest + 1;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        value = value * 10 + static_cast<unsigned>(text[digits] - '0');
        if (value > cap) value = cap;
        ++digits;
    }
    if (digits == 0) return false;
    const std::string suffix = text.substr(digits);
    if (suffix == "m") value *= 60;
    else if (suffix == "h") value *= 3600;
    else if (!suffix.empty() && suffix != "s") return false;
    exact = value > cap ? cap : value;
    return true;
}

// The milliseconds form: the same numbers and units, plus "ms".
void CheckMilliseconds(const std::string &text, bool parsed, unsigned long long seconds) {
    unsigned long long milliseconds = 0;
    const bool read = numbers::ParseDurationMilliseconds(text, milliseconds);
    const size_t digits = text.find_first_not_of("0123456789");
    const bool msForm = digits != 0 && digits != std::string::npos && text.substr(digits) == "ms";
    FUZZ_CHECK(read == (parsed || msForm));
    if (parsed) FUZZ_CHECK(milliseconds == seconds * 1000);
    if (msForm) {
        unsigned long long amount = 0;
        FUZZ_CHECK(numbers::ParseDurationSeconds(text.substr(0, digits), amount));
        FUZZ_CHECK(milliseconds == amount);
    }
}

void CheckInterval(const std::string &text, bool parsed, unsigned long long seconds, unsigned timeout) {
    cli::KeepAlivePlan plan = {};
    plan.requestedSeconds = timeout;
    std::string error;
    const bool ok = cli::ChooseInterval(text, plan, error);
    FUZZ_CHECK(ok == (parsed && seconds >= 1 && seconds < timeout));
    if (ok) FUZZ_CHECK(plan.intervalSeconds == seconds);
    else FUZZ_CHECK(!error.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);

    unsigned long long exact = 0;
    const bool wellFormed = WellFormed(text, exact);
    unsigned long long seconds = 0;
    const bool parsed = numbers::ParseDurationSeconds(text, seconds);
    FUZZ_CHECK(parsed == wellFormed);
    if (parsed) {
        if (exact <= kLongest) FUZZ_CHECK(seconds == exact);
        else FUZZ_CHECK(seconds > kLongest);
    }
    CheckMilliseconds(text, parsed, seconds);

    // As a timeout: 1 s to 255 minutes accepted, and the plan keeps its promises.
    cli::KeepAlivePlan plan = {};
    std::string error;
    const bool counted = cli::ChooseCount(text, plan, error);
    FUZZ_CHECK(counted == (parsed && seconds >= 1 && seconds <= kLongest));
    if (counted) {
        FUZZ_CHECK(plan.requestedSeconds == seconds);
        CheckAcceptedCount(plan);
        // The default refresh: a third of the timeout, at least 1 s, below it.
        std::string intervalError;
        const bool defaulted = cli::ChooseInterval("", plan, intervalError);
        FUZZ_CHECK(defaulted == (plan.requestedSeconds >= 2));
        if (defaulted) {
            const unsigned third = plan.requestedSeconds / 3;
            FUZZ_CHECK(plan.intervalSeconds == (third > 0 ? third : 1));
            CheckAcceptedPlan(plan);
        }
    } else {
        FUZZ_CHECK(error.find("--timeout") != std::string::npos);
    }

    // As an interval, below the shortest, a common and the longest timeout.
    if (!text.empty()) {
        for (unsigned timeout : {2u, 90u, static_cast<unsigned>(kLongest)})
            CheckInterval(text, parsed, seconds, timeout);
    }
    return 0;
}
