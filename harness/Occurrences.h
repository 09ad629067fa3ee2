// How often `what` stands in `text`, overlapping or not: for lines said
// once, or once per round.
#pragma once

#include <stddef.h>

#include <string>

inline size_t Occurrences(const std::string &text, const std::string &what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}
