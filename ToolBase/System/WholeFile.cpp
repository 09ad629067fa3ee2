/*
 * Opens an existing file, checks its size against the limit and reads it in one call; the handle
 * closes itself on each way out.
 */
#include "ToolBase/System/WholeFile.h"

#include <windows.h>

#include "ToolBase/System/UniqueHandle.h"

namespace cli {

namespace {

// Records larger than this are not ours: 50 entries take a few kilobytes.
const DWORD kLargestRecord = 1024 * 1024;

}  // namespace

bool ReadWholeFile(const std::wstring &path, std::string &content) {
    // Full sharing lets another program write, rename or delete the file while it is open here.
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return false;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart > kLargestRecord) return false;
    content.assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    // An empty file succeeds without a read; a short read counts as failure, with `content`
    // already overwritten.
    if (!content.empty() && (!ReadFile(file.Get(), &content[0], static_cast<DWORD>(content.size()), &read, nullptr) ||
                             read != content.size()))
        return false;
    return true;
}

}  // namespace cli
