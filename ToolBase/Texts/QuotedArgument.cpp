/*
 * Copies the text byte by byte and spells out control characters; UTF-8 bytes pass unchanged.
 */
#include "ToolBase/Texts/QuotedArgument.h"

namespace cli {

std::string Quoted(const std::string &text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string quoted = "\"";
    for (char c : text) {
        // Unsigned, so that bytes from 0x80 up are not taken for control characters.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\r') quoted += "\\r";
        else if (c == '\n') quoted += "\\n";
        else if (c == '\t') quoted += "\\t";
        else if (byte < 0x20 || byte == 0x7F) {
            // Two digits each time: 0x1B becomes \x1B.
            quoted += "\\x";
            quoted += kHex[byte >> 4];
            quoted += kHex[byte & 0x0F];
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

}  // namespace cli
