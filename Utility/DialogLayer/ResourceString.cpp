#include "ResourceString.h"

std::wstring LoadResourceString(UINT id) {
    // With no buffer size LoadStringW hands back a pointer into the resource
    // itself and the length, so no text is ever cut short.
    const wchar_t *text = nullptr;
    const int length = LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || !text) return std::wstring();
    return std::wstring(text, static_cast<size_t>(length));
}
