#include "CliCase.h"

#include <windows.h>

namespace clitest {

void CliCase::SetUp() {
    folder.reset(new testsupport::CaseFolder(testsupport::CurrentTestFolderName()));
    folder->CopyFromBin(kCliFileName);
    folder->CopyLibrary();
    folder->CopyProvider();
    board = folder->FreshBoard();
    ASSERT_TRUE(board);
}

void CliCase::TearDown() {
    board.reset();
    folder.reset();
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

}  // namespace clitest
