#include "CliCase.h"

#include <windows.h>

namespace clitest {

void CliCase::SetUp() {
    PrepareBoard();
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
    wchar_t data[MAX_PATH] = {};
    GetEnvironmentVariableW(L"ProgramData", data, MAX_PATH);
    return std::wstring(data) + L"\\Tarrow_WDT\\";
}

}  // namespace clitest
