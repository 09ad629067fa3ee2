// A command line written as one string, split at blanks: for tests whose
// arguments hold none.
#pragma once

#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> Words(const std::string &line) {
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}
