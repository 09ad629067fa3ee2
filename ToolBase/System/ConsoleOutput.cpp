#include "ToolBase/System/ConsoleOutput.h"

#include <windows.h>

#include "ToolBase/System/WideText.h"
#include "ToolBase/Texts/ResultMessages.h"

namespace cli {

namespace {

// A console shows UTF-16 whatever its code page; a pipe, a file or a log
// reader gets the UTF-8 bytes as they are.
void Write(DWORD which, const std::string &text, bool crlf = true) {
    HANDLE handle = GetStdHandle(which);
    if (!handle || handle == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0, done = 0;
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring wide = Wide(text);
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
        return;
    }
    // Lines end in CR LF there, as the C runtime's text mode wrote them.
    std::string lines;
    for (char c : text) {
        if (c == '\n' && crlf) lines += '\r';
        lines += c;
    }
    WriteFile(handle, lines.data(), static_cast<DWORD>(lines.size()), &done, nullptr);
}

}  // namespace

void WriteOut(const std::string &text) { Write(STD_OUTPUT_HANDLE, text); }

void WriteOutLf(const std::string &text) { Write(STD_OUTPUT_HANDLE, text, false); }

void WriteError(const std::string &text) { Write(STD_ERROR_HANDLE, ErrorLine(text)); }

}  // namespace cli
