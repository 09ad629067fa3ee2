/*
 * Maps the two-valued quantities to words through one helper, so they share the same unknown word.
 */
#include "QuantityWords.h"

namespace terms {

const char kUnknownWord[] = "?";
const char kCounterDisabledWord[] = "0 (Disable)";

namespace {

// Hands back one of its arguments or a constant, so callers never free the result.
const char *BitWord(int value, const char *zero, const char *one) {
    if (value == 0) return zero;
    if (value == 1) return one;
    return kUnknownWord;
}

}  // namespace

const char *ActiveWord(int active) { return BitWord(active, "Inactive", "Active"); }
const char *ModeWord(int mode) { return BitWord(mode, "Second", "Minute"); }
const char *StatusWord(int status) { return BitWord(status, "Running", "Time-out"); }

}  // namespace terms
