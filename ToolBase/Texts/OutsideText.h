// Text that the service did not write itself and repeats in its lines: a
// window's title, what its session agent answers, a reason a user gave. One
// rule for all of it, so that such a text stays inside its own quotes on one
// line of the log, the events, the records and `status`, whatever it holds.
#pragma once

#include <stddef.h>

#include <string>

namespace cli {

// The length of the well-formed UTF-8 sequence that begins at `text[at]`,
// with its code point; 0 when none begins there (a stray byte, an overlong
// form, a surrogate, a sequence cut short).
size_t ReadUtf8(const std::string &text, size_t at, unsigned long &codePoint);

// What ends or breaks a line in a log, a console or Event Viewer: C0 and C1
// controls, DEL, and Unicode's line and paragraph separators.
bool BreaksALine(unsigned long codePoint);

enum class TextFlaw {
    None,
    NotUtf8,      // a byte that is not part of well-formed UTF-8
    BreaksALine,  // a character that BreaksALine
};
// The first flaw of `text`, for callers that refuse such a text rather than mend it.
TextFlaw FindTextFlaw(const std::string &text);

// The longest start of `text` of at most `mostBytes` bytes that ends at a
// character's edge.
std::string Utf8Prefix(const std::string &text, size_t mostBytes);

// `text` fit for one line: each character that breaks a line becomes a blank,
// each byte of ill-formed UTF-8 becomes U+FFFD, and a text longer than
// `mostBytes` is cut at a character's edge to end in "..." within them.
// Applied again, it changes nothing.
std::string OneLineText(const std::string &text, size_t mostBytes);

// OneLineText in single quotes, with each quote and backslash inside escaped
// by a backslash, so that the text cannot end its quotes itself:
// 'Main\' of hmi.exe'.
std::string QuotedOneLineText(const std::string &text, size_t mostBytes);

}  // namespace cli
