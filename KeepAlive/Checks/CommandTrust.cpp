#include "KeepAlive/Checks/CommandTrust.h"

#include <windows.h>

#include "KeepAlive/Core/KeepAliveTexts.h"
#include "KeepAlive/Plan/CommandFiles.h"
#include "ToolBase/System/FolderJudge.h"
#include "ToolBase/System/WideText.h"

namespace cli {

namespace {

std::string Problem(FolderTrust trust, const std::wstring &culprit) {
    if (trust != FolderTrust::Link && trust != FolderTrust::UsersCanChange) return std::string();
    return UsersCanChangeText(Utf8(culprit), trust == FolderTrust::Link);
}

// A relative path as the command would meet it: from its start folder, or
// from that folder's drive for "\x".
std::wstring Resolved(const ArgumentPath &named, const std::wstring &startFolder) {
    const std::wstring path = Wide(named.path);
    if (!named.relative) return FullPath(path);
    if (path[0] == L'\\' || path[0] == L'/') return FullPath(startFolder.substr(0, 2) + path);
    return FullPath(startFolder + L"\\" + path);
}

}  // namespace

bool FindCommandProgram(const std::string &program, std::wstring &path, std::string &why) {
    wchar_t found[MAX_PATH];
    const DWORD length = program.empty() ? 0 : SearchPathW(nullptr, Wide(program).c_str(), L".exe", MAX_PATH, found, nullptr);
    if (length == 0 || length >= MAX_PATH) {
        why = "program " + program + " not found";
        return false;
    }
    path = found;
    return true;
}

std::string FolderUsersCanChange(const std::wstring &folder) {
    if (folder.empty()) return UsersCanChangeText("(no folder)", false);
    std::wstring culprit;
    const FolderTrust trust = JudgeFolder(folder, culprit);
    return Problem(trust, culprit);
}

std::string FolderUsersCanChangeWhereMade(const std::wstring &folder) {
    std::wstring judged, culprit;
    const FolderTrust trust = JudgeFolderOrWhereItWouldBeMade(folder, judged, culprit);
    return Problem(trust, culprit);
}

std::string CommandArgumentsUsersCanChange(const std::string &command, const std::wstring &startFolder) {
    const std::string script = ScriptHostProblem(command);
    if (!script.empty()) return script;
    for (const ArgumentPath &named : ArgumentPaths(command)) {
        const std::wstring path = Resolved(named, startFolder);
        // A folder is judged as a program's folder is; a file, or what is
        // not there yet, by the folder that holds it or would.
        const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
        const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                            !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
        const std::wstring holding = folder ? path : FolderHolding(path);
        if (holding.empty()) return "its argument " + named.argument + ": the path cannot be told";
        const std::string problem = folder ? FolderUsersCanChange(holding) : FolderUsersCanChangeWhereMade(holding);
        if (!problem.empty()) return "its argument " + named.argument + ": " + problem;
    }
    return std::string();
}

std::string CommandUsersCanChange(const std::string &command, const std::wstring &program,
                                  const std::wstring &startFolder) {
    const std::string problem = FolderUsersCanChange(FolderHolding(program));
    return problem.empty() ? CommandArgumentsUsersCanChange(command, startFolder) : problem;
}

std::wstring CurrentFolder() {
    std::wstring folder(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), &folder[0]);
        if (length == 0) return std::wstring();
        if (length < folder.size()) return folder.substr(0, length);
        folder.resize(length);
    }
}

}  // namespace cli
