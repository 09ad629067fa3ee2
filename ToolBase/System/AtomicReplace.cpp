#include "ToolBase/System/AtomicReplace.h"

#include <windows.h>

#include <ntsecapi.h>

#include "ToolBase/System/PlainFile.h"
#include "ToolBase/System/UniqueHandle.h"
#include "ToolBase/System/WideText.h"

namespace cli {

namespace {

// How long a replace waits out a reader: at most 10 x 20 ms.
const int kReplaceTries = 10;
const DWORD kReplacePauseMs = 20;

std::string SystemError(const std::string &what, DWORD error) {
    return what + " (error " + std::to_string(error) + ")";
}

// "PATH.<16 random hex digits>.new": beside the file, so that the rename
// stays on its volume, and not named like it (a collector reads *.prom).
bool TemporaryName(const std::wstring &path, std::wstring &temporary) {
    unsigned char random[8];
    if (!RtlGenRandom(random, sizeof random)) return false;
    static const wchar_t kDigits[] = L"0123456789abcdef";
    temporary = path + L".";
    for (unsigned char byte : random) {
        temporary += kDigits[byte >> 4];
        temporary += kDigits[byte & 15];
    }
    temporary += L".new";
    return true;
}

}  // namespace

std::string ReplaceFileAtomically(const std::wstring &path, const std::string &content, Durability durability) {
    const std::string cannotWrite = "cannot write " + Utf8(path);
    std::wstring temporary;
    if (!TemporaryName(path, temporary)) return SystemError(cannotWrite, GetLastError());
    // Readers may open it the moment it has the file's name, before it is closed.
    Handle file(OpenPlainFile(temporary, GENERIC_WRITE | DELETE, FILE_SHARE_READ, CREATE_NEW));
    if (!file.Valid()) return SystemError(cannotWrite, GetLastError());
    const bool flushed = durability == Durability::Flushed;
    DWORD written = 0;
    if (!WriteFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr) ||
        written != content.size() || (flushed && !FlushFileBuffers(file.Get()))) {
        const DWORD error = GetLastError();
        DeleteOpenFile(file.Get());
        return SystemError(cannotWrite, error);
    }
    // What is renamed is the file written, whatever has been put at its name
    // since. A reader with the old file open (status, a collector's scrape)
    // refuses the replace while it reads: a moment later it is done.
    for (int tries = 1;; ++tries) {
        if (RenameOpenFile(file.Get(), path)) {
            // The rename itself on the disk too: NTFS commits its log.
            if (flushed) FlushFileBuffers(file.Get());
            return std::string();
        }
        const DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || tries == kReplaceTries) {
            DeleteOpenFile(file.Get());
            return SystemError("cannot replace " + Utf8(path), error);
        }
        Sleep(kReplacePauseMs);
    }
}

}  // namespace cli
