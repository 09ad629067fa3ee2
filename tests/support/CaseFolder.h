// A fresh folder per test case, holding exactly the binaries the case wants
// (the library, the simulated provider under its real name, a program) and
// the case's own simulated-board state file.
#pragma once

#include <string>

namespace testsupport {

const wchar_t kProviderFileName[] = L"inpoutx64.dll";
const wchar_t kLibraryFileName[] = L"Tarrow_WDT.dll";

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

private:
    std::wstring m_path;
};

}  // namespace testsupport
