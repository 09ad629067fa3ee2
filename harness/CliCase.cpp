/*
 * Prepares a folder with the command line program and the files it is run with, and starts the
 * program there, either to its end or left running. It also finds and deletes the records that are
 * kept outside that folder.
 */
#include "CliCase.h"

#include <windows.h>

#include <shlobj.h>

namespace clitest {

void CliCase::SetUp() {
    PrepareBoard();
    // A fatal assertion leaves only the function it stands in, so a failure in PrepareBoard() has
    // to be checked for here.
    if (HasFatalFailure()) return;
    folder->CopyFromBin(kCliFileName);
    folder->CopyLibrary();
    folder->CopyProvider();
}

Finished CliCase::Cli(const std::wstring &arguments) {
    return testsupport::Run(testsupport::CommandLine(folder->File(kCliFileName), arguments), folder->Path());
}

std::unique_ptr<ChildProcess> CliCase::StartCli(const std::wstring &arguments, unsigned long creationFlags) {
    return std::unique_ptr<ChildProcess>(
        new ChildProcess(testsupport::CommandLine(folder->File(kCliFileName), arguments), folder->Path(), creationFlags));
}

void CliCase::RemoveProvider() {
    ASSERT_TRUE(DeleteFileW(folder->File(testsupport::kProviderFileName).c_str()));
}

std::wstring CliCase::RecordsFolder() {
    // The system's ProgramData, as the service sees it: not this process's %ProgramData%.
    wchar_t *known = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &known))) folder = known;
    // Freed on failure too; CoTaskMemFree accepts null.
    CoTaskMemFree(known);
    return folder + L"\\Tarrow_WDT\\";
}

void CliCase::ForgetRecords() {
    const std::wstring records = RecordsFolder();
    // Two names with four endings make eight files; one that doesn't exist is simply passed over.
    for (const wchar_t *name : {L"reset-history", L"keepalive-health"})
        for (const wchar_t *copy : {L".txt", L".a.txt", L".b.txt", L".c.txt"})
            DeleteFileW((records + name + copy).c_str());
}

}  // namespace clitest
