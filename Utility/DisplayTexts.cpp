#include "DisplayTexts.h"

#include <string.h>

#include "QuantityWords.h"
#include "Tarrow_WDT.h"

namespace {

// The shared words are plain ASCII.
std::wstring Widened(const char *word) { return std::wstring(word, word + strlen(word)); }

}  // namespace

std::wstring ActiveText(int active) { return Widened(terms::ActiveWord(active)); }

std::wstring ModeText(int mode) { return Widened(terms::ModeWord(mode)); }

std::wstring StatusText(int status) { return Widened(terms::StatusWord(status)); }

// Only not-ready reads "?": the dialog shows any other count as its number,
// where the tool promises scripts 0 to 255 or "?".
std::wstring CounterText(int counter) {
    if (counter == 0) return Widened(terms::kCounterDisabledWord);
    if (counter == WDT_ERROR_NOT_READY) return Widened(terms::kUnknownWord);
    return std::to_wstring(counter);  // "%d"
}
