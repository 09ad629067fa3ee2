#include "DisplayTexts.h"

namespace {

// Anything but the two bit values, in practice -1 from a library that is not ready.
const wchar_t kUnknown[] = L"?";

std::wstring BitText(int value, const wchar_t *one, const wchar_t *zero) {
    if (value == 1) return one;
    if (value == 0) return zero;
    return kUnknown;
}

}  // namespace

std::wstring ActiveText(int active) { return BitText(active, L"Active", L"Inactive"); }

std::wstring ModeText(int mode) { return BitText(mode, L"Minute", L"Second"); }

std::wstring StatusText(int status) { return BitText(status, L"Time-out", L"Running"); }

std::wstring CounterText(int counter) {
    if (counter == 0) return L"0 (Disable)";
    if (counter == -1) return kUnknown;
    return std::to_wstring(counter);  // "%d"
}
