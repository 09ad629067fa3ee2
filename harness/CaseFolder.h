// A fresh folder per test case, holding exactly the binaries the case wants
// (the library, the simulated provider under its real name, a program) and
// the case's own simulated-board state file.
#pragma once

#include <memory>
#include <string>

#include "SimBoard.h"

namespace testsupport {

const wchar_t kProviderFileName[] = L"inpoutx64.dll";
const wchar_t kLibraryFileName[] = L"Tarrow_WDT.dll";

// The running test's name, fit for a folder name.
std::wstring CurrentTestFolderName();

// Folder of the running test program (the build's bin folder), ending in '\'.
std::wstring BinFolder();
// The simulated provider as built, in a folder of its own.
std::wstring BuiltProviderPath();

class CaseFolder {
public:
    explicit CaseFolder(const std::wstring &name);
    ~CaseFolder();
    CaseFolder(const CaseFolder &) = delete;
    CaseFolder &operator=(const CaseFolder &) = delete;

    const std::wstring &Path() const { return m_path; }  // ends in '\'
    std::wstring File(const std::wstring &name) const { return m_path + name; }
    std::wstring StatePath() const { return File(L"board.state"); }

    void CopyFromBin(const std::wstring &fileName);  // e.g. the library or a program
    void CopyLibrary() { CopyFromBin(kLibraryFileName); }
    void CopyProvider(const std::wstring &asName = kProviderFileName);

    // Points this process (and the children it starts) at the case's board.
    void UseBoardState() const;
    // The case's board, fresh and on the manual clock, with this process
    // pointed at it; null when its file cannot be opened.
    std::unique_ptr<simboard::Board> FreshBoard() const;

private:
    std::wstring m_path;
};

}  // namespace testsupport
