// The words both programs show for the watchdog's quantities: the utility in
// its display fields, the tool in its status lines.
#pragma once

namespace terms {

// For a value the quantity cannot have; in practice -1 from a library that
// is not ready.
extern const char kUnknownWord[];         // "?"
extern const char kCounterDisabledWord[];  // "0 (Disable)": counter 0, no count

// Each "?" for anything but 0 and 1.
const char *ActiveWord(int active);  // 0 "Inactive", 1 "Active"
const char *ModeWord(int mode);      // 0 "Second", 1 "Minute"
const char *StatusWord(int status);  // 0 "Running", 1 "Time-out"

}  // namespace terms
