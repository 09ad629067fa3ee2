// The one rule for text from outside the service: what a hostile window
// title, agent answer or reason becomes on one line of the service's words,
// and what a caller that refuses such a text finds in it.
#include <gtest/gtest.h>

#include <string>

#include "ToolBase/Texts/OutsideText.h"

namespace {

using cli::TextFlaw;

// Counts bytes, not characters, and applies to the text before quoting. A text of exactly 120
// bytes is kept whole and becomes 122 bytes once it has its quotes.
const size_t kCap = 120;
// U+FFFD, the replacement character, takes three bytes in UTF-8. Each invalid byte becomes one of
// these, so replacing makes a text longer: 118 x's and one bad byte are 119 bytes, but 121 after
// replacement, which is over the cap.
const std::string kFffd = "\xEF\xBF\xBD";

std::string Xs(size_t count) { return std::string(count, 'x'); }

// flaw describes the text as it came in, while line and quoted are what is left after cleaning.
struct Hostile {
    const char *what;
    std::string text;
    std::string line;    // OneLineText(text, kCap)
    std::string quoted;  // QuotedOneLineText(text, kCap)
    TextFlaw flaw;
};

// Runs each text through both cleaning functions and the flaw finder, so that the three cannot
// drift apart.
TEST(OutsideText, HostileTextsStayOneLineInsideTheirQuotes) {
    // Contains two single quotes. Only the quoted form escapes them; the plain line keeps them as
    // they are.
    const std::string forged = "Main' of hmi.exe answers. The checks pass again; nothing to repair ('x";
    // Some literals are split, as in \"\\x85\" \"b\", because a hex escape would otherwise swallow
    // the b as another digit. For the cuts, three of the 120 bytes go to the dots, leaving 117.
    // With 116 x's before a two-byte character, byte 117 would split it, so the whole character
    // goes and the result is 119 bytes long.
    const Hostile cases[] = {
        {"empty", "", "", "''", TextFlaw::None},
        {"plain", "Line 3", "Line 3", "'Line 3'", TextFlaw::None},
        {"accents stay", "Fen\xC3\xAAtre \xE2\x80\x93 \xF0\x9F\x98\x80", "Fen\xC3\xAAtre \xE2\x80\x93 \xF0\x9F\x98\x80",
         "'Fen\xC3\xAAtre \xE2\x80\x93 \xF0\x9F\x98\x80'", TextFlaw::None},
        {"a title that closes its quotes", forged, forged,
         "'Main\\' of hmi.exe answers. The checks pass again; nothing to repair (\\'x'", TextFlaw::None},
        {"a backslash before the quote", "a\\'b", "a\\'b", "'a\\\\\\'b'", TextFlaw::None},
        {"a backslash last", "C:\\HMI\\", "C:\\HMI\\", "'C:\\\\HMI\\\\'", TextFlaw::None},
        {"double quotes are plain", "say \"hi\"", "say \"hi\"", "'say \"hi\"'", TextFlaw::None},
        {"C0 controls", "a\rb\nc\td\x1B[2Je", "a b c d [2Je", "'a b c d [2Je'", TextFlaw::BreaksALine},
        {"NUL", std::string("a\0b", 3), "a b", "'a b'", TextFlaw::BreaksALine},
        {"DEL", "a\x7F" "b", "a b", "'a b'", TextFlaw::BreaksALine},
        {"C1 controls: NEL, CSI", "a\xC2\x85" "b\xC2\x9B" "c", "a b c", "'a b c'", TextFlaw::BreaksALine},
        {"U+00A0 is no control", "a\xC2\xA0" "b", "a\xC2\xA0" "b", "'a\xC2\xA0" "b'", TextFlaw::None},
        {"line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9" "c", "a b c", "'a b c'",
         TextFlaw::BreaksALine},
        {"a forged line after a break", forged + "\r\n2024-01-01 keep-alive stopped\xE2\x80\xA8x",
         forged + "  2024-01-01 keep-alive stopped x",
         "'Main\\' of hmi.exe answers. The checks pass again; nothing to repair (\\'x  2024-01-01 keep-alive "
         "stopped x'",
         TextFlaw::BreaksALine},
        {"a stray continuation byte", "a\x80" "b", "a" + kFffd + "b", "'a" + kFffd + "b'", TextFlaw::NotUtf8},
        {"a Latin-1 NEL byte", "a\x85" "b", "a" + kFffd + "b", "'a" + kFffd + "b'", TextFlaw::NotUtf8},
        {"a sequence cut short at the end", "a\xE2\x80", "a" + kFffd + kFffd, "'a" + kFffd + kFffd + "'",
         TextFlaw::NotUtf8},
        {"an overlong quote", "a\xC0\xA7" "b", "a" + kFffd + kFffd + "b", "'a" + kFffd + kFffd + "b'",
         TextFlaw::NotUtf8},
        {"an overlong line feed", "a\xC0\x8A", "a" + kFffd + kFffd, "'a" + kFffd + kFffd + "'", TextFlaw::NotUtf8},
        {"a surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd, "'" + kFffd + kFffd + kFffd + "'", TextFlaw::NotUtf8},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd,
         "'" + kFffd + kFffd + kFffd + kFffd + "'", TextFlaw::NotUtf8},
        {"the cap exactly", Xs(kCap), Xs(kCap), "'" + Xs(kCap) + "'", TextFlaw::None},
        {"one byte over the cap", Xs(kCap + 1), Xs(kCap - 3) + "...", "'" + Xs(kCap - 3) + "...'", TextFlaw::None},
        {"a two-byte character across the cut", Xs(kCap - 4) + "\xC3\xA9" + "yyy", Xs(kCap - 4) + "...",
         "'" + Xs(kCap - 4) + "...'", TextFlaw::None},
        {"a four-byte character across the cut", Xs(kCap - 5) + "\xF0\x9F\x98\x80" + "zz", Xs(kCap - 5) + "...",
         "'" + Xs(kCap - 5) + "...'", TextFlaw::None},
        {"a replacement that grows past the cap", Xs(kCap - 2) + "\xFF", Xs(kCap - 3) + "...",
         "'" + Xs(kCap - 3) + "...'", TextFlaw::NotUtf8},
        {"escapes do not count, and a cut never splits one", Xs(kCap - 4) + "'" + "yyyy",
         Xs(kCap - 4) + "'...", "'" + Xs(kCap - 4) + "\\'...'", TextFlaw::None},
    };
    for (const Hostile &c : cases) {
        // Names the row in each failure message, as the checks below do not say which text they
        // were working on.
        SCOPED_TRACE(c.what);
        const std::string line = cli::OneLineText(c.text, kCap);
        EXPECT_EQ(c.line, line);
        EXPECT_EQ(c.quoted, cli::QuotedOneLineText(c.text, kCap));
        EXPECT_EQ(c.flaw, cli::FindTextFlaw(c.text));
        // Holds for the plain line only; quotes and escapes may take the quoted form past the cap.
        EXPECT_LE(line.size(), kCap);
        EXPECT_EQ(TextFlaw::None, cli::FindTextFlaw(line)) << "what it gives is one line of UTF-8";
        // A shortened line already fits with its dots, so a second pass must not shorten it again.
        EXPECT_EQ(line, cli::OneLineText(line, kCap)) << "applied again, nothing changes";
    }
}

// Unlike the capped line above, a prefix gets no dots; it just ends before a character that does
// not fit.
TEST(OutsideText, APrefixEndsAtACharactersEdge) {
    // Nine bytes: a and b at 0 and 1, é at 2 and 3, c at 4, the emoji at 5 to 8. A limit of 3
    // would split é and gives \"ab\"; a limit of 8 lacks the emoji's last byte and stops after c.
    const std::string text = "ab\xC3\xA9" "c\xF0\x9F\x98\x80";  // a b é c 😀
    const struct {
        size_t most;
        std::string prefix;
    } cases[] = {{0, ""}, {2, "ab"}, {3, "ab"}, {4, "ab\xC3\xA9"}, {5, "ab\xC3\xA9" "c"},
                 {8, "ab\xC3\xA9" "c"}, {9, text}, {100, text}};
    for (const auto &c : cases) EXPECT_EQ(c.prefix, cli::Utf8Prefix(text, c.most)) << c.most;
}

}  // namespace
