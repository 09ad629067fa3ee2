// An argument as error messages show it: in double quotes, on one line.
#pragma once

#include <string>

namespace cli {

// Control characters appear as \r, \n, \t or \xNN, so that an argument with
// a line break (or a stray CR from a script with Windows line endings) keeps
// the message on one line and shows what was typed. Backslashes stay as they
// are: they are common in Windows paths.
std::string Quoted(const std::string &text);

}  // namespace cli
