/*
 * Writes to standard output or standard error and flushes at once, so redirected text is not held
 * back.
 */
#include "System/ConsoleOutput.h"

#include <stdio.h>

#include "Texts/ResultMessages.h"

namespace cli {

void WriteOut(const std::string &text) {
    fputs(text.c_str(), stdout);
    fflush(stdout);
}

void WriteError(const std::string &text) {
    fputs(ErrorLine(text).c_str(), stderr);
    fflush(stderr);
}

}  // namespace cli
