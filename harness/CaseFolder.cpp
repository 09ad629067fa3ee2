/*
 * Gives a test case its own directory under the temp path, fills it by copying binaries, and
 * deletes it with its contents on destruction. The constructor and the copy methods throw on
 * failure, while FreshBoard returns null for a board that does not open. UseBoardState passes the
 * state file's path through this process's environment, so it must run before a child that needs
 * it is started.
 */
#include "CaseFolder.h"

#include <windows.h>

#include <ctype.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace testsupport {

namespace {

// Keeps the trailing separator. Without one in the path, npos + 1 wraps to 0 and the result is
// empty.
std::wstring FolderOf(const std::wstring &path) {
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// `folder` must end in a separator, since names are appended to it directly.
void RemoveTree(const std::wstring &folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(folder + name + L"\\");
            else DeleteFileW((folder + name).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // Comes last because RemoveDirectoryW only removes an empty directory, and an open search
    // handle would hold it.
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

std::wstring CurrentTestFolderName() {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::wstring name;
    // The cast is needed because isalnum is undefined for negative values. "Sets/0" becomes
    // "Sets_0", and names are cut at 40 characters.
    for (const char *c = info ? info->name() : "case"; *c && name.size() < 40; ++c)
        name += isalnum(static_cast<unsigned char>(*c)) ? static_cast<wchar_t>(*c) : L'_';
    return name;
}

std::wstring BinFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return FolderOf(path);
}

std::wstring BuiltProviderPath() {
    return BinFolder() + L"..\\provider\\" + kProviderFileName;
}

CaseFolder::CaseFolder(const std::wstring &name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    m_path = std::wstring(temp) + L"tarrow-" + name + L"-" +
             std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()) + L"\\";
    // CreateDirectoryW fails if the directory exists, so a leftover of the same name is cleared
    // first.
    RemoveTree(m_path);
    if (!CreateDirectoryW(m_path.c_str(), nullptr))
        throw std::runtime_error("cannot create a case folder");
}

CaseFolder::~CaseFolder() { RemoveTree(m_path); }

void CaseFolder::CopyFromBin(const std::wstring &fileName) {
    if (!CopyFileW((BinFolder() + fileName).c_str(), File(fileName).c_str(), FALSE))
        throw std::runtime_error("cannot copy a binary into the case folder");
}

void CaseFolder::CopyProvider(const std::wstring &asName) {
    if (!CopyFileW(BuiltProviderPath().c_str(), File(asName).c_str(), FALSE))
        throw std::runtime_error("cannot copy the simulated provider");
}

void CaseFolder::UseBoardState() const {
    SetEnvironmentVariableW(simboard::kStateVariable, StatePath().c_str());
}

std::unique_ptr<simboard::Board> CaseFolder::FreshBoard() const {
    UseBoardState();
    std::unique_ptr<simboard::Board> board(new simboard::Board(StatePath()));
    if (!board->IsOpen()) return nullptr;
    board->Reset();
    board->SetManualClock(true);
    return board;
}

}  // namespace testsupport
