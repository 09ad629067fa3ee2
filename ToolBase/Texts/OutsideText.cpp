/*
 * Decodes UTF-8 one character at a time, and on that basis finds flaws in a text or mends it for
 * one line. ReadUtf8 carries both: FindTextFlaw stops at the first flaw, while OneLineText
 * replaces each one and goes on. OneLineText cuts through Utf8Prefix, and QuotedOneLineText
 * escapes what OneLineText returns.
 */
#include "ToolBase/Texts/OutsideText.h"

namespace cli {

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
const char kCutMark[] = "...";

}  // namespace

size_t ReadUtf8(const std::string &text, size_t at, unsigned long &codePoint) {
    struct Lead {
        unsigned char first, last;  // the lead bytes of this length
        size_t length;
        unsigned char bits;    // the code point's bits in the lead byte
        unsigned long lowest;  // below this the sequence is overlong
    };
    // Bytes 0x80 to 0xC1 and 0xF5 to 0xFF match no row, so they cannot begin a character.
    static const Lead kLeads[] = {{0x00, 0x7F, 1, 0x7F, 0},
                                  {0xC2, 0xDF, 2, 0x1F, 0x80},
                                  {0xE0, 0xEF, 3, 0x0F, 0x800},
                                  {0xF0, 0xF4, 4, 0x07, 0x10000}};
    if (at >= text.size()) return 0;
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    const Lead *lead = nullptr;
    for (const Lead &candidate : kLeads)
        if (byte >= candidate.first && byte <= candidate.last) lead = &candidate;
    // Checked before the loop, which then reads no byte past the end.
    if (!lead || at + lead->length > text.size()) return 0;
    unsigned long value = byte & lead->bits;
    for (size_t k = 1; k < lead->length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (value < lead->lowest || value > 0x10FFFF || surrogate) return 0;
    codePoint = value;
    return lead->length;
}

bool BreaksALine(unsigned long codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F) || codePoint == 0x2028 ||
           codePoint == 0x2029;
}

TextFlaw FindTextFlaw(const std::string &text) {
    for (size_t i = 0; i < text.size();) {
        unsigned long codePoint = 0;
        const size_t length = ReadUtf8(text, i, codePoint);
        if (!length) return TextFlaw::NotUtf8;
        if (BreaksALine(codePoint)) return TextFlaw::BreaksALine;
        i += length;
    }
    return TextFlaw::None;
}

std::string Utf8Prefix(const std::string &text, size_t mostBytes) {
    if (text.size() <= mostBytes) return text;
    // `text[end]` exists, since the text is longer than `mostBytes`.
    size_t end = mostBytes;
    // Back to the first byte of a character: continuation bytes are 10xxxxxx.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::string OneLineText(const std::string &text, size_t mostBytes) {
    std::string line;
    for (size_t i = 0; i < text.size();) {
        unsigned long codePoint = 0;
        const size_t length = ReadUtf8(text, i, codePoint);
        if (!length) line += kReplacement;
        else if (BreaksALine(codePoint)) line += ' ';
        else line.append(text, i, length);
        // After an ill-formed byte only that byte is skipped, so a good character right behind it
        // survives.
        i += length ? length : 1;
    }
    if (line.size() <= mostBytes) return line;
    // sizeof counts the closing zero too, hence 3 here.
    const size_t mark = sizeof kCutMark - 1;
    // With no room for text before the mark, the mark is left out.
    if (mostBytes <= mark) return Utf8Prefix(line, mostBytes);
    return Utf8Prefix(line, mostBytes - mark) + kCutMark;
}

std::string QuotedOneLineText(const std::string &text, size_t mostBytes) {
    std::string quoted = "'";
    // The limit holds for the text before quoting; quotes and escapes come on top of it.
    for (const char c : OneLineText(text, mostBytes)) {
        if (c == '\'' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

}  // namespace cli
