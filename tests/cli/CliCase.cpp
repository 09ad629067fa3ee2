/*
 * Gives each test a folder named after it, with the program, the library and the provider copied
 * in, and a simulated board opened on the folder's state path. SetUp leaves the board reset and
 * its clock manual, so a test that needs real time has to switch the clock itself. Cli runs a
 * command to its end; StartCli returns while it still runs.
 */
#include "CliCase.h"

#include <windows.h>

namespace clitest {

void CliCase::SetUp() {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = info->name();
    folder.reset(new testsupport::CaseFolder(std::wstring(name.begin(), name.end())));
    folder->CopyFromBin(kCliFileName);
    folder->CopyLibrary();
    folder->CopyProvider();
    folder->UseBoardState();
    board.reset(new simboard::Board(folder->StatePath()));
    ASSERT_TRUE(board->IsOpen());
    board->Reset();
    board->SetManualClock(true);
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
