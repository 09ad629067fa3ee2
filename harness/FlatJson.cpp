/*
 * Parses one JSON object of integer values by moving a single index through the text. Each helper
 * skips leading white space, reads one element and leaves the index behind it, and the first
 * mismatch ends the parse with false. By then the map may already hold the pairs read before the
 * mismatch.
 */
#include "FlatJson.h"

#include <ctype.h>

namespace clitest {

namespace {

void SkipSpace(const std::string &text, size_t &i) {
    while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) ++i;
}

bool Expect(const std::string &text, size_t &i, char c) {
    SkipSpace(text, i);
    if (i >= text.size() || text[i] != c) return false;
    ++i;
    return true;
}

bool Key(const std::string &text, size_t &i, std::string &key) {
    if (!Expect(text, i, '"')) return false;
    const size_t end = text.find('"', i);
    if (end == std::string::npos) return false;
    key = text.substr(i, end - i);
    i = end + 1;
    // Escapes aren't supported: the key "a\"b" is cut at the inner quote, leaving a backslash at
    // its end, and is refused.
    return !key.empty() && key.find('\\') == std::string::npos;
}

bool Integer(const std::string &text, size_t &i, long long &value) {
    SkipSpace(text, i);
    const bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    const size_t start = i;
    value = 0;
    // Stops at 18 digits, which always fit a long long; a 19th digit makes the next check refuse
    // the number.
    while (i < text.size() && isdigit(static_cast<unsigned char>(text[i])) && i - start < 18)
        value = value * 10 + (text[i++] - '0');
    if (i == start || (i < text.size() && isdigit(static_cast<unsigned char>(text[i])))) return false;
    if (text[start] == '0' && i - start > 1) return false;  // JSON has no leading zeros
    if (negative) value = -value;
    return true;
}

}  // namespace

bool ParseFlatJson(const std::string &text, std::map<std::string, long long> &values) {
    values.clear();
    size_t i = 0;
    if (!Expect(text, i, '{')) return false;
    SkipSpace(text, i);
    if (i < text.size() && text[i] == '}') {
        ++i;
    } else {
        for (;;) {
            std::string key;
            long long value = 0;
            if (!Key(text, i, key) || !Expect(text, i, ':') || !Integer(text, i, value)) return false;
            if (!values.insert({key, value}).second) return false;  // duplicate key
            SkipSpace(text, i);
            if (i < text.size() && text[i] == ',') {
                ++i;
                // Goes back to reading a key, so a comma before the closing brace is refused.
                continue;
            }
            if (!Expect(text, i, '}')) return false;
            break;
        }
    }
    SkipSpace(text, i);
    return i == text.size();
}

}  // namespace clitest
