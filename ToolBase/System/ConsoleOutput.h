// Writes whole lines and flushes them at once, so that a log or a pipe
// reading the keep-alive sees each line when it happens.
#pragma once

#include <string>

namespace cli {

void WriteOut(const std::string &text);
// The same, but a pipe or a file gets LF line ends as they are: for a format
// that fixes its own (the Prometheus text).
void WriteOutLf(const std::string &text);
// "Tarrow_WDT_Cli: <text>" on standard error.
void WriteError(const std::string &text);

}  // namespace cli
