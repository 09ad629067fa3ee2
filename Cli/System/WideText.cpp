/*
 * Converts ANSI code page text to UTF-16, measuring first and then filling; empty or unconvertible
 * text gives an empty string.
 */
#include "System/WideText.h"

#include <windows.h>

namespace cli {

std::wstring Wide(const std::string &text) {
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, &wide[0], length);
    return wide;
}

}  // namespace cli
