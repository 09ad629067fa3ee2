/*
 * Sets up and clears away a case's fixture. The board's state file lies in the folder, so the
 * board goes first.
 */
#include "BoardCase.h"

namespace testsupport {

void BoardCase::PrepareBoard(const std::wstring &prefix) {
    folder.reset(new CaseFolder(prefix + CurrentTestFolderName()));
    board = folder->FreshBoard();
    ASSERT_TRUE(board) << "the case's board cannot be opened";
}

void BoardCase::TearDown() {
    board.reset();
    folder.reset();
}

}  // namespace testsupport
