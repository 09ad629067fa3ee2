// The provider finds its board without the environment variable, through
// the file beside it: how a service started by the service manager reaches
// a test's board.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "CaseFolder.h"
#include "ChipModel.h"
#include "SimBoard.h"

namespace {

// Checks how the provider DLL chooses its board. Each case runs a copy of the provider in its own
// folder, with the environment variable removed and a path file written beside the copy before it
// is loaded. One byte is then sent through the provider, and the trace count of each board tells
// which of them received it.
typedef void(WINAPI *OutEntry)(short, short);

class StatePathBesideProvider : public ::testing::Test {
protected:
    StatePathBesideProvider() : folder(L"statepath"), board(folder.StatePath()) {}
    void SetUp() override {
        ASSERT_TRUE(board.IsOpen());
        board.Reset();
        folder.CopyProvider();
        // A null value deletes the variable from this process; left in place, it would win over
        // the file.
        SetEnvironmentVariableW(simboard::kStateVariable, nullptr);
    }
    void TearDown() override { folder.UseBoardState(); }

    void WritePathFile(const std::string &text) {
        HANDLE file = CreateFileW(folder.File(simboard::kStatePathFileName).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
    }

    // Loads the case's provider copy and writes one byte through it.
    void WriteOneByte() {
        HMODULE provider = LoadLibraryW(folder.File(testsupport::kProviderFileName).c_str());
        ASSERT_NE(nullptr, provider);
        OutEntry out = reinterpret_cast<OutEntry>(reinterpret_cast<void *>(GetProcAddress(provider, "Out32")));
        ASSERT_NE(nullptr, out);
        out(chip::kIndexPort, chip::kUnlockKey);
        FreeLibrary(provider);
    }

    static std::string Utf8(const std::wstring &text) {
        char buffer[MAX_PATH * 4];
        // Passing the length keeps the terminator out of the result. UTF-8 needs at most three
        // bytes for each UTF-16 unit, so the buffer holds any path up to MAX_PATH; a failed
        // conversion gives an empty string.
        const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), buffer,
                                               sizeof(buffer), nullptr, nullptr);
        return std::string(buffer, length > 0 ? length : 0);
    }

    // Must stay declared before the board: members are built in this order, and the board's
    // constructor takes its path from the folder.
    testsupport::CaseFolder folder;
    simboard::Board board;
};

}  // namespace

TEST_F(StatePathBesideProvider, FileBesideTheProviderNamesTheBoard) {
    // The line end must not become part of the path; the next case writes the path without one.
    WritePathFile(Utf8(folder.StatePath()) + "\r\n");
    WriteOneByte();
    EXPECT_EQ(1u, board.GetCounters().traceTotal) << "the provider used another board";
}

TEST_F(StatePathBesideProvider, EnvironmentVariableStillWins) {
    testsupport::CaseFolder other(L"statepath-other");
    simboard::Board otherBoard(other.StatePath());
    ASSERT_TRUE(otherBoard.IsOpen());
    otherBoard.Reset();
    WritePathFile(Utf8(folder.StatePath()));
    // Now the variable names the other board and the file this one, so counts of 1 and 0 show
    // which was followed.
    other.UseBoardState();
    WriteOneByte();
    EXPECT_EQ(1u, otherBoard.GetCounters().traceTotal);
    EXPECT_EQ(0u, board.GetCounters().traceTotal);
}
