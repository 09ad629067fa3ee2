/*
 * Builds the literal byte by byte in one pass.
 */
#include "ToolBase/Texts/JsonText.h"

namespace cli {

std::string JsonString(const std::string &text) {
    static const char kHex[] = "0123456789abcdef";
    std::string json = "\"";
    for (char c : text) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and get escaped.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') json += std::string("\\") + c;
        else if (byte < 0x20) json += std::string("\\u00") + kHex[byte >> 4] + kHex[byte & 0xF];
        else json += c;
    }
    return json + "\"";
}

}  // namespace cli
