// The health record and the reset history as files, in this process, with a
// folder of the case in place of ProgramData's: copies held open by another
// reader with each share mode, a copy that cannot be parsed, and the single
// file an earlier version left, larger than any record is now.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CaseFolder.h"
#include "KeepAlive/Journal/ResetHistory.h"
#include "KeepAlive/Published/JournalFiles.h"

namespace {

using cli::FileRead;
using cli::RecordRead;
using cli::ResetHistory;
using testsupport::CaseFolder;

const cli::WallTime kMorning = {1773036312, 60};

ResetHistory HistoryOf(unsigned long long count, const std::string &reason = "check failing") {
    ResetHistory history;
    for (unsigned long long i = 0; i < count; ++i)
        cli::AddReset(history, {{kMorning.unixSeconds + static_cast<long long>(i) * 3600, 60}, reason, 0});
    return history;
}

// Another program's reader: open while it lives.
class Held {
public:
    Held(const std::wstring &path, DWORD share)
        : m_file(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr)) {
        EXPECT_NE(INVALID_HANDLE_VALUE, m_file) << "error " << GetLastError();
    }
    ~Held() {
        if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
    }

private:
    HANDLE m_file;
};

class JournalFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::make_unique<CaseFolder>(testsupport::CurrentTestFolderName());
        records = m_folder->File(L"Tarrow_WDT\\");
        files = std::make_unique<cli::JournalFiles>(records);
    }
    std::wstring Copy(int i) const { return records + cli::kResetHistoryCopies[i]; }
    void WriteFile(const std::wstring &path, const std::string &text) {
        CreateDirectoryW(records.c_str(), nullptr);
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
    }

    std::unique_ptr<cli::JournalFiles> files;
    std::wstring records;

private:
    std::unique_ptr<CaseFolder> m_folder;
};

const struct {
    const char *name;
    DWORD share;
} kShareModes[] = {
    {"sharing nothing", 0},
    {"sharing reading", FILE_SHARE_READ},
    {"sharing reading and writing", FILE_SHARE_READ | FILE_SHARE_WRITE},
    {"sharing everything", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
};

// One copy held, whichever it is and however it is shared, stops neither a
// write nor the reading of the newest; a reader may also change which copy it
// holds between two writes.
TEST_F(JournalFiles, OneHeldCopyStopsNeitherWritingNorReadingTheNewest) {
    int held = 0;
    for (const auto &mode : kShareModes) {
        {
            held = (held + 1) % 3;  // each copy in turn
            SCOPED_TRACE(std::string(mode.name) + ", copy " + std::to_string(held));
            ASSERT_EQ("", files->WriteHistory(HistoryOf(1)));
            unsigned long long total = 1;
            {
                Held reader(Copy(held), mode.share);
                ASSERT_EQ("", files->WriteHistory(HistoryOf(++total)));
                const cli::HistoryRead read = files->ReadHistory();
                ASSERT_EQ(RecordRead::Found, read.read) << read.problem;
                EXPECT_EQ(total, read.history.total);
            }
            // Held in turn: the copy that took the last write now held, the one that missed it free.
            Held reader((Copy((held + 1) % 3)), mode.share);
            bool known = false;
            EXPECT_EQ(total, cli::ReadResetHistoryFile(&known, records).total);
            EXPECT_TRUE(known);
            ASSERT_EQ("", files->WriteHistory(HistoryOf(++total)));
            EXPECT_EQ(total, files->ReadHistory().history.total);
        }
    }
}

// Two copies held without sharing: the newest cannot be known, and the
// history is not taken for empty.
TEST_F(JournalFiles, TwoCopiesThatCannotBeReadLeaveTheHistoryUnknown) {
    ASSERT_EQ("", files->WriteHistory(HistoryOf(3)));
    Held first(Copy(0), 0), second(Copy(2), 0);
    const cli::HistoryRead read = files->ReadHistory();
    EXPECT_EQ(RecordRead::Unknown, read.read);
    EXPECT_NE(std::string::npos, read.problem.find("cannot be read")) << read.problem;
    bool known = true;
    EXPECT_EQ(3u, cli::ReadResetHistoryFile(&known, records).total) << "what the free copy holds";
    EXPECT_FALSE(known);
    cli::LastHealth health = {kMorning, cli::RecordedHealth::CheckFailing, "heartbeat x is missing", kMorning, 9};
    ASSERT_EQ("", files->WriteHealth(health));
    Held third(records + cli::kLastHealthCopies[0], 0), fourth(records + cli::kLastHealthCopies[1], 0);
    cli::LastHealth read2 = {};
    EXPECT_EQ(RecordRead::Unknown, files->ReadHealth(read2));
}

TEST_F(JournalFiles, AHeldHealthRecordStillTakesTheFailingCheck) {
    for (const auto &mode : kShareModes) {
        SCOPED_TRACE(mode.name);
        ASSERT_EQ("", files->WriteHealth({kMorning, cli::RecordedHealth::Passing, "", kMorning, 60}));
        Held reader(records + cli::kLastHealthCopies[0], mode.share);
        ASSERT_EQ("", files->WriteHealth({kMorning, cli::RecordedHealth::CheckFailing, "heartbeat x is missing",
                                         kMorning, 9}));
        cli::LastHealth read = {};
        ASSERT_EQ(RecordRead::Found, files->ReadHealth(read));
        EXPECT_EQ(cli::RecordedHealth::CheckFailing, read.health);
        EXPECT_EQ("heartbeat x is missing", read.failure);
    }
}

// An earlier version's single file of 50 entries of 21 KB each, past 1 MB:
// read whole, its reasons capped, its count kept, and the copies written from
// it small again.
TEST_F(JournalFiles, AnEarlierLargeHistoryIsReadAndKept) {
    std::string text = "Tarrow_WDT reset history 1\ntotal 49\nfirst 1773036312 +60\n";
    for (int i = 0; i < 49; ++i) text += "reset 1773036312 +60 check failing: command " + std::string(22000, 'x') + "\n";
    ASSERT_GT(text.size(), 1024u * 1024u);
    WriteFile(records + cli::kResetHistoryFileName, text);
    const cli::HistoryRead read = files->ReadHistory();
    ASSERT_EQ(RecordRead::Found, read.read) << read.problem;
    EXPECT_EQ(49u, read.history.total);
    ASSERT_EQ(49u, read.history.entries.size());
    EXPECT_EQ(cli::kLongestResetReason, read.history.entries[0].reason.size());
    ResetHistory history = read.history;
    cli::AddReset(history, {kMorning, "check failing: command " + std::string(21000, 'y'), 0});
    ASSERT_EQ("", files->WriteHistory(history));
    std::string written;
    ASSERT_EQ(FileRead::Read, cli::ReadRecordFile(Copy(0), written));
    EXPECT_LT(written.size(), 64u * 1024u);
    EXPECT_EQ(50u, cli::ReadResetHistoryFile(nullptr, records).total);
    EXPECT_EQ(50u, cli::ReadResetHistoryFile(nullptr, records).entries.size());
}

// A history that cannot be parsed is moved aside, never written over, and
// its count goes on.
TEST_F(JournalFiles, AHistoryThatCannotBeParsedIsMovedAsideWithItsCountKept) {
    const std::string broken = "Tarrow_WDT reset history 1\ntotal 49\nfirst 1773036312 +60\n"
                               "reset 1773036312 +60 check failing\nreset garbage\n";
    WriteFile(records + cli::kResetHistoryFileName, broken);
    EXPECT_EQ(49u, cli::ReadResetHistoryFile(nullptr, records).total) << "status and history show the count too";
    const cli::HistoryRead read = files->ReadHistory();
    ASSERT_EQ(RecordRead::Found, read.read) << read.problem;
    EXPECT_NE(std::string::npos, read.problem.find("reset-history.bad")) << read.problem;
    EXPECT_EQ(49u, read.history.total);
    std::string aside;
    ASSERT_EQ(FileRead::Read, cli::ReadRecordFile(records + L"reset-history.bad", aside));
    EXPECT_EQ(broken, aside);
    ResetHistory history = read.history;
    cli::AddReset(history, {kMorning, "no keep-alive record", 0});
    ASSERT_EQ("", files->WriteHistory(history));
    EXPECT_EQ(50u, cli::ReadResetHistoryFile(nullptr, records).total);

    // A broken copy beside whole ones: moved aside to the next free name.
    WriteFile(Copy(1), "Tarrow_WDT reset history 1\nsequence 99\ntotal x\n");
    const cli::HistoryRead again = files->ReadHistory();
    ASSERT_EQ(RecordRead::Found, again.read) << again.problem;
    EXPECT_EQ(50u, again.history.total);
    EXPECT_NE(std::string::npos, again.problem.find("reset-history.2.bad")) << again.problem;
    EXPECT_EQ(broken, (cli::ReadRecordFile(records + L"reset-history.bad", aside), aside)) << "not written over";
}

}  // namespace
