// The health record and the reset history as files and as what the tool
// shows: times with their offsets, the file formats read back (and a broken
// file read as nothing), the reason given for a reset, status and history.
#include <gtest/gtest.h>

#include "KeepAlive/Journal/LastHealth.h"
#include "KeepAlive/Journal/ResetHistory.h"
#include "KeepAlive/Journal/ResetTexts.h"
#include "ToolBase/Texts/WallTime.h"

using namespace cli;

namespace {

// A WallTime is UTC seconds plus the local offset in minutes. Here 1773036312 is 06:05:12 UTC, and
// 60 minutes more give 07:05:12.
const WallTime kMorning = {1773036312, 60};    // 2026-03-09 07:05:12 +01:00
// 92 s before kMorning, so that a record's "since" and its own time can be told apart.
const WallTime kFailedAt = {1773036220, 60};   // 2026-03-09 07:03:40 +01:00
// 22:30 UTC on 31 December; the 120 minutes carry it into the next day and year, so a date taken
// from the UTC seconds alone would be wrong.
const WallTime kNewYear = {1798756200, 120};   // 2027-01-01 00:30:00 +02:00

// The edges of the calendar arithmetic. 1709251200 is midnight UTC on 1 March 2024, and -330
// minutes bring it back to 18:30 on the leap day. The offset's sign stands apart from its digits:
// 330 is 5 hours and 30 minutes, so -05:30. At -1 the division into days has to round down, not
// towards zero, to land on 31 December 1969.
TEST(WallTime, LocalAndIso8601TextsKeepTheOffset) {
    const struct {
        WallTime time;
        const char *iso;
        const char *local;
        const char *date;
    } cases[] = {
        {kMorning, "2026-03-09T07:05:12+01:00", "2026-03-09 07:05:12", "2026-03-09"},
        {{1709251199, 0}, "2024-02-29T23:59:59+00:00", "2024-02-29 23:59:59", "2024-02-29"},
        {kNewYear, "2027-01-01T00:30:00+02:00", "2027-01-01 00:30:00", "2027-01-01"},
        {{1709251200, -330}, "2024-02-29T18:30:00-05:30", "2024-02-29 18:30:00", "2024-02-29"},
        {{0, 0}, "1970-01-01T00:00:00+00:00", "1970-01-01 00:00:00", "1970-01-01"},
        {{-1, 0}, "1969-12-31T23:59:59+00:00", "1969-12-31 23:59:59", "1969-12-31"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.iso, Iso8601Text(c.time)) << c.time.unixSeconds;
        EXPECT_EQ(c.local, LocalTimeText(c.time)) << c.time.unixSeconds;
        EXPECT_EQ(c.date, LocalDateText(c.time)) << c.time.unixSeconds;
    }
}

// The record most tests start from. ABrokenRecordIsNoRecord searches its formatted text for
// "check-failing", "time 1773036312 +60" and "left 86", so a change to these values has to be made
// there too.
LastHealth Failing() {
    return {kMorning, RecordedHealth::CheckFailing, "heartbeat C:\\HMI\\alive is 95 s old, largest age 60 s",
            kFailedAt, 86};
}

// Covers a record without a failure or a since time, one with both, and a time before 1970 with a
// negative offset.
TEST(HealthRecordFile, EveryHealthReadsBackAsWritten) {
    LastHealth stopped = {kNewYear, RecordedHealth::Stopped, "", {0, 0}, 300};
    LastHealth refresh = {kMorning, RecordedHealth::RefreshFailing, "the ISA bus stayed busy", kFailedAt, 12};
    LastHealth passing = {{-1, -330}, RecordedHealth::Passing, "", {0, 0}, 0};
    for (const LastHealth &written : {Failing(), stopped, refresh, passing}) {
        LastHealth read = {};
        ASSERT_TRUE(ParseLastHealth(FormatLastHealth(written), read)) << FormatLastHealth(written);
        // Equal texts alone would not show a field that the formatter leaves out, so the fields
        // are compared one by one as well.
        EXPECT_EQ(FormatLastHealth(written), FormatLastHealth(read));
        EXPECT_EQ(written.health, read.health);
        EXPECT_EQ(written.failure, read.failure);
        EXPECT_EQ(written.time.unixSeconds, read.time.unixSeconds);
        EXPECT_EQ(written.time.offsetMinutes, read.time.offsetMinutes);
        EXPECT_EQ(written.since.unixSeconds, read.since.unixSeconds);
        EXPECT_EQ(written.boardLeftSeconds, read.boardLeftSeconds);
    }
}

// The record is read line by line, so a raw line break in the failure would turn "left 0" into a
// field of its own and could replace the real 86. The carriage return and the line feed each
// become a space, hence two spaces in the expected text.
TEST(HealthRecordFile, AFailureOnSeveralLinesStaysOneField) {
    LastHealth written = Failing();
    written.failure = "command \"check.exe\" said\r\nleft 0";
    LastHealth read = {};
    ASSERT_TRUE(ParseLastHealth(FormatLastHealth(written), read));
    EXPECT_EQ("command \"check.exe\" said  left 0", read.failure);
    EXPECT_EQ(86u, read.boardLeftSeconds);
}

TEST(HealthRecordFile, ABrokenRecordIsNoRecord) {
    const std::string good = FormatLastHealth(Failing());
    // Changes the first match in a fresh copy of the good text. The searched words have to be
    // there: when find returns npos, replace throws std::out_of_range, so a change to the file
    // format shows up here instead of leaving a case that tests nothing.
    auto replaced = [&](const std::string &from, const std::string &to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The four NUL bytes need their explicit length, since a string built from the bare literal
    // would stop at the first NUL and repeat the empty case. The long "left" value does not fit in
    // 64 bits and has to be refused, not wrapped or clamped.
    const std::string broken[] = {
        "",
        std::string("\0\0\0\0", 4),
        good.substr(0, good.size() - 1),             // cut in its last line
        good.substr(0, good.find("since")),          // cut between lines
        replaced("health 1", "health 2"),            // another version
        replaced("check-failing", "on-fire"),
        replaced("time 1773036312 +60", "time soon +60"),
        replaced("time 1773036312 +60", "time 1773036312"),
        replaced("left 86", "left -86"),
        replaced("left 86", "left 99999999999999999999"),
        good + "extra 1\n",
    };
    for (const std::string &text : broken) {
        // The target is filled beforehand, with 7 where the good text has 86. In the case with the
        // extra line, "left 86" comes before the break, so a parser that wrote straight into its
        // output would leave 86 behind. A caller can therefore keep its earlier record when
        // parsing fails.
        LastHealth read = Failing();
        read.boardLeftSeconds = 7;
        EXPECT_FALSE(ParseLastHealth(text, read)) << text;
        EXPECT_EQ(7u, read.boardLeftSeconds) << "left as it was: " << text;
    }
}

// Entry i lies i hours after kMorning and is called "reason i", counted from 0, so the expected
// times and names can be worked out: entry 51 is two days and three hours later, 2026-03-11
// 10:05:12. Neither boot nor kind is given.
ResetHistory HistoryOf(size_t count) {
    ResetHistory history;
    for (size_t i = 0; i < count; ++i)
        AddReset(history, {{kMorning.unixSeconds + static_cast<long long>(i) * 3600, 60}, "reason " + std::to_string(i)});
    return history;
}

// The list holds 50 entries while the total goes on counting. After 120 additions the entries 0 to
// 69 are gone, so the oldest one listed is "reason 70".
TEST(ResetHistoryFile, KeepsTheLastEntriesTheCountAndTheFirstTime) {
    const struct {
        size_t added;
        size_t listed;
        const char *oldestListed;
    } cases[] = {{0, 0, ""}, {1, 1, "reason 0"}, {50, 50, "reason 0"}, {51, 50, "reason 1"}, {120, 50, "reason 70"}};
    for (const auto &c : cases) {
        const ResetHistory written = HistoryOf(c.added);
        const ResetHistory read = ParseResetHistory(FormatResetHistory(written));
        EXPECT_EQ(c.added, read.total) << c.added;
        ASSERT_EQ(c.listed, read.entries.size()) << c.added;
        EXPECT_EQ(FormatResetHistory(written), FormatResetHistory(read)) << c.added;
        // An empty history has no first time to compare, and front() and back() on an empty vector
        // are undefined.
        if (c.added == 0) continue;
        EXPECT_EQ(kMorning.unixSeconds, read.first.unixSeconds) << "the first stays when it is no longer listed";
        EXPECT_EQ(60, read.first.offsetMinutes);
        EXPECT_EQ(c.oldestListed, read.entries.front().reason) << c.added;
        EXPECT_EQ("reason " + std::to_string(c.added - 1), read.entries.back().reason) << c.added;
    }
}

// Uses the overload that returns the history, where a broken file looks the same as an empty one;
// the overload with a bool result tells the two apart.
TEST(ResetHistoryFile, ABrokenFileReadsAsNoHistory) {
    const std::string good = FormatResetHistory(HistoryOf(3));
    std::string tooMany = FormatResetHistory(HistoryOf(50));
    // Makes 51 entries under a total of 50, so the text breaks both the limit on the list and the
    // rule that no more may be listed than counted.
    tooMany += "reset 1773036312 +60 one more\n";
    std::string moreListedThanCounted = good;
    // Three entries stay listed under a total of 2. A total above the number listed is valid,
    // since old entries drop out; one below it is not.
    moreListedThanCounted.replace(moreListedThanCounted.find("total 3"), 7, "total 2");
    const std::string broken[] = {
        "",
        "\xEF\xBB\xBF" + good,  // not ours: a BOM
        good.substr(0, good.size() - 3),
        good.substr(0, good.find("first")),
        "Tarrow_WDT reset history 9\n" + good.substr(good.find('\n') + 1),
        good + "reset 1773036312\n",
        good + "reset later +60 why\n",
        good + "noise\n",
        tooMany,
        moreListedThanCounted,
        std::string(1000, '\xFF'),
    };
    for (const std::string &text : broken) {
        const ResetHistory read = ParseResetHistory(text);
        EXPECT_EQ(0u, read.total) << text;
        EXPECT_TRUE(read.entries.empty()) << text;
    }
}

// Cut to 1 KB with "…" on a character boundary, so that a full history of
// the longest reasons stays far below what a reader takes.
TEST(ResetHistoryFile, ReasonsAreCappedOnACharacterBoundary) {
    const std::string euro = "\xE2\x82\xAC";  // 3 bytes
    const std::string ellipsis = "\xE2\x80\xA6";
    // The limit counts bytes, not characters. The ellipsis takes 3 of the 1024, which leaves 1021
    // for the reason. With 1018 letters the euro sign ends exactly at 1021 and stays; with 1019 or
    // 1020 it would be split, so it goes whole and the result is shorter than the limit.
    const struct {
        std::string reason;
        std::string capped;
    } cases[] = {
        {"short", "short"},
        {std::string(1024, 'a'), std::string(1024, 'a')},
        {std::string(1025, 'a'), std::string(1021, 'a') + ellipsis},
        // The cut at 1021 falls inside a euro sign: the whole sign goes.
        {std::string(1020, 'a') + euro + "bb", std::string(1020, 'a') + ellipsis},
        {std::string(1019, 'a') + euro + "bbb", std::string(1019, 'a') + ellipsis},
        {std::string(1018, 'a') + euro + "bbbb", std::string(1018, 'a') + euro + ellipsis},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.capped, CappedReason(c.reason)) << c.reason.size();
        EXPECT_LE(CappedReason(c.reason).size(), kLongestResetReason);
    }
    // Sixty reasons of 21 KB each: 50 stay listed, which uncapped would be over 1 MB. Capped they
    // take 50 x 1024 = 51200 bytes, and the remaining 14336 below 64 KB have to hold the header
    // and the start of each line.
    ResetHistory history;
    for (int i = 0; i < 60; ++i) AddReset(history, {kMorning, std::string(21 * 1024, 'x'), kMorning.unixSeconds});
    const std::string text = FormatResetHistory(history);
    EXPECT_LT(text.size(), 64u * 1024u);
    ResetHistory read;
    ASSERT_TRUE(ParseResetHistory(text, read));
    EXPECT_EQ(60u, read.total);
    EXPECT_EQ(kLongestResetReason, read.entries.back().reason.size());
}

// Each entry keeps its boot, and the file its sequence; a file from before
// either reads as before.
// A self-test's reset keeps its kind, with a boot or without, and a reason
// that begins like a kind stays a reason; a kind this version does not know
// is a broken line. The self-test's health records read back too.
TEST(ResetHistoryFile, TheKindReadsBackAndAWatchdogsIsTheDefault) {
    ResetHistory written;
    AddReset(written, {kMorning, "the self-test armed the watchdog", 1773030000, cli::ResetKind::SelfTest});
    // The hard case for the parser: no boot and the default kind, with a reason whose first two
    // words look exactly like a kind field. Written carelessly, it would read back as a self-test
    // with a shortened reason.
    AddReset(written, {kMorning, "kind selftest is only words here", 0});
    AddReset(written, {kNewYear, "after the self-test", 0, cli::ResetKind::SelfTest});
    ResetHistory read;
    ASSERT_TRUE(ParseResetHistory(FormatResetHistory(written), read)) << FormatResetHistory(written);
    ASSERT_EQ(3u, read.entries.size());
    EXPECT_EQ(cli::ResetKind::SelfTest, read.entries[0].kind);
    EXPECT_EQ(1773030000, read.entries[0].boot);
    EXPECT_EQ("the self-test armed the watchdog", read.entries[0].reason);
    EXPECT_EQ(cli::ResetKind::Watchdog, read.entries[1].kind);
    EXPECT_EQ("kind selftest is only words here", read.entries[1].reason);
    EXPECT_EQ(cli::ResetKind::SelfTest, read.entries[2].kind);
    EXPECT_NE(std::string::npos, cli::HistoryJson(read).find("\"kind\":\"selftest\",\"reason\":\"after the self-test\""));

    EXPECT_FALSE(ParseResetHistory("Tarrow_WDT reset history 1\ntotal 1\nfirst 1773036312 +60\n"
                                   "reset 1773036312 +60 kind other reason\n",
                                   read));
    for (const RecordedHealth health : {RecordedHealth::SelfTest, RecordedHealth::SelfTestFailed}) {
        LastHealth record = Failing();
        record.health = health;
        LastHealth back = {};
        ASSERT_TRUE(ParseLastHealth(FormatLastHealth(record), back));
        EXPECT_EQ(health, back.health);
    }
}

TEST(ResetHistoryFile, BootsAndSequenceReadBackAndOlderFilesStillRead) {
    ResetHistory written;
    written.sequence = 7;
    // The reason starts with the word that also introduces the boot field, so the parser has to
    // take the real boot once and leave the second "boot 5" in the reason.
    AddReset(written, {kMorning, "boot 5 is not a boot", 1773030000});
    AddReset(written, {kNewYear, "no keep-alive record", 0});
    ResetHistory read;
    ASSERT_TRUE(ParseResetHistory(FormatResetHistory(written), read)) << FormatResetHistory(written);
    EXPECT_EQ(7u, read.sequence);
    ASSERT_EQ(2u, read.entries.size());
    EXPECT_EQ(1773030000, read.entries[0].boot);
    EXPECT_EQ("boot 5 is not a boot", read.entries[0].reason);
    EXPECT_EQ(0, read.entries[1].boot);
    EXPECT_EQ("no keep-alive record", read.entries[1].reason);

    // Has neither a sequence nor a boot, and lists one entry of three. The read history still
    // holds sequence 7 and two entries from the parse above, so the zeros below also show that a
    // successful parse replaces old contents.
    const std::string older = "Tarrow_WDT reset history 1\ntotal 3\nfirst 1773036312 +60\n"
                              "reset 1773036312 +60 check failing\n";
    ASSERT_TRUE(ParseResetHistory(older, read));
    EXPECT_EQ(0u, read.sequence);
    EXPECT_EQ(3u, read.total);
    EXPECT_EQ("check failing", read.entries[0].reason);
    EXPECT_EQ(0, read.entries[0].boot);
    LastHealth health = {};
    ASSERT_TRUE(ParseLastHealth("Tarrow_WDT keep-alive health 1\ntime 1773036312 +60\nhealth passing\n"
                                  "failure \nsince 0 +0\nleft 5\n",
                                  health));
    EXPECT_EQ(0u, health.sequence);
    LastHealth numbered = Failing();
    // The record in health was just read from a text without a sequence, so 12 can only come from
    // this parse.
    numbered.sequence = 12;
    ASSERT_TRUE(ParseLastHealth(FormatLastHealth(numbered), health));
    EXPECT_EQ(12u, health.sequence);
}

// Each kind reads back as written; an entry without a kind is a watchdog
// reset, and an unknown kind is a broken line.
TEST(ResetHistoryFile, KindsReadBackAndAnEntryWithoutOneIsAWatchdogReset) {
    ResetHistory written;
    const ResetKind kinds[] = {ResetKind::Watchdog, ResetKind::Restart, ResetKind::Repair, ResetKind::SelfTest};
    for (ResetKind kind : kinds) AddReset(written, {kMorning, "kind of a reason", 1773030000, kind});
    // With boot 0 and the watchdog kind, both optional fields are at their defaults, while the
    // reason itself starts like a boot field. It has to come back whole, with the boot still 0.
    AddReset(written, {kMorning, "boot 5 is not a boot", 0, ResetKind::Watchdog});
    ResetHistory read;
    ASSERT_TRUE(ParseResetHistory(FormatResetHistory(written), read)) << FormatResetHistory(written);
    ASSERT_EQ(5u, read.entries.size());
    EXPECT_EQ("boot 5 is not a boot", read.entries[4].reason);
    EXPECT_EQ(0, read.entries[4].boot);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(kinds[i], read.entries[i].kind) << ResetKindWord(kinds[i]);
        EXPECT_EQ("kind of a reason", read.entries[i].reason);
    }
    // The boot and the kind are both optional before the reason. A missing kind means the
    // watchdog, but the word "kind" followed by an unknown one fails the whole file instead of
    // being read as part of the reason.
    const std::string header = "Tarrow_WDT reset history 1\ntotal 1\nfirst 1773036312 +60\n";
    ASSERT_TRUE(ParseResetHistory(header + "reset 1773036312 +60 boot 1773030000 check failing\n", read));
    EXPECT_EQ(ResetKind::Watchdog, read.entries[0].kind);
    EXPECT_FALSE(ParseResetHistory(header + "reset 1773036312 +60 kind reboot check failing\n", read));
}

// Each kind is counted apart, past the entries still listed: the watchdog's
// resets are what is left of the total, so repairs that push them out of the
// list leave their count alone. An older file counts what it lists.
TEST(ResetHistoryFile, EachKindKeepsItsCountPastTheListedEntries) {
    ResetHistory written;
    for (int i = 0; i < 3; ++i) AddReset(written, {kMorning, "hung", 1773030000, ResetKind::Watchdog});
    AddReset(written, {kMorning, "process hmi.exe is not running", 1773030000, ResetKind::Restart});
    // Fills the whole list with repairs and so pushes out the four entries before them. 54 are
    // counted in all; less 50 repairs and 1 restart, 3 are left for the watchdog.
    for (size_t i = 0; i < kResetHistoryLimit; ++i)
        AddReset(written, {kMorning, "worked: attempt 1 of 1", 1773030000, ResetKind::Repair});
    ASSERT_EQ(kResetHistoryLimit, written.entries.size());
    ResetHistory read;
    ASSERT_TRUE(ParseResetHistory(FormatResetHistory(written), read)) << FormatResetHistory(written);
    EXPECT_EQ(3u, TotalOfKind(read, ResetKind::Watchdog)) << "none of them listed any more";
    EXPECT_EQ(1u, TotalOfKind(read, ResetKind::Restart));
    EXPECT_EQ(kResetHistoryLimit, TotalOfKind(read, ResetKind::Repair));
    // The search goes through the listed entries, so it can return null for a kind whose count is
    // above zero; callers have to allow for that.
    EXPECT_EQ(nullptr, LastOfKind(read, ResetKind::Watchdog));
    EXPECT_EQ("Last reset : no watchdog reset recorded", LastResetLine(read));
    EXPECT_EQ(0u, HistoryLines(read)[0].find("3 resets by the watchdog, 1 restart by the keep-alive, 50 repairs since"))
        << HistoryLines(read)[0];
    // Compares the newest line from its first colon followed by a space. The colons in the time
    // have no space after them, so the match is the one that ends the prefix, and the prefix's own
    // wording is not checked here.
    EXPECT_EQ(": worked: attempt 1 of 1", HistoryLines(read)[1].substr(HistoryLines(read)[1].find(": ")));

    // Totals that do not cover what is listed are broken.
    std::string text = FormatResetHistory(written);
    // Lowering the count to 49 while 50 repairs are listed makes the file contradict itself. The
    // position is asserted first because replace would throw on npos.
    const size_t at = text.find("repair 50");
    ASSERT_NE(std::string::npos, at);
    EXPECT_FALSE(ParseResetHistory(text.replace(at, 9, "repair 49"), read));

    // Without counts by kind, the one listed repair counts as 1 and the rest of the total goes to
    // the watchdog: 4 - 1 = 3, though one such entry is listed.
    const std::string older = "Tarrow_WDT reset history 1\ntotal 4\nfirst 1773036312 +60\n"
                              "reset 1773036312 +60 kind repair worked\n"
                              "reset 1773036312 +60 check failing\n";
    ASSERT_TRUE(ParseResetHistory(older, read));
    EXPECT_EQ(3u, TotalOfKind(read, ResetKind::Watchdog));
    EXPECT_EQ(1u, TotalOfKind(read, ResetKind::Repair));
}

// A start finds a reset already noticed in its boot by the entries a start
// makes, not by the repairs and restarts that a run in that boot recorded.
TEST(ResetHistoryFile, ARunsOwnEntriesAreNoResetNoticedInItsBoot) {
    ResetHistory history;
    AddReset(history, {kMorning, "worked", 1773030000, ResetKind::Repair});
    AddReset(history, {kMorning, "hung", 1773030000, ResetKind::Restart});
    EXPECT_FALSE(NoticedInBoot(history, 1773030000));
    // Same time, reason and boot as the restart above; the kind alone turns the answer to true.
    AddReset(history, {kMorning, "hung", 1773030000, ResetKind::Watchdog});
    EXPECT_TRUE(NoticedInBoot(history, 1773030000));
}

// A broken history still gives its count and what it held before the break.
TEST(ResetHistoryFile, ABrokenFileStillGivesItsCount) {
    const std::string good = FormatResetHistory(HistoryOf(3));
    // A bad line at the end costs nothing that came before it. Losing the last 3 bytes cuts into
    // the third entry, so two entries stay, yet the total is still 3. A text cut before its first
    // time is too short to salvage anything.
    const struct {
        std::string text;
        bool salvaged;
        size_t entries;
    } cases[] = {
        {good + "reset garbage\n", true, 3},
        {good.substr(0, good.size() - 3), true, 2},
        {good + "noise\n", true, 3},
        {good.substr(0, good.find("first")), false, 0},
        {"", false, 0},
        {std::string(1000, '\xFF'), false, 0},
    };
    for (const auto &c : cases) {
        ResetHistory read;
        // The strict parse has to refuse each of these texts, the salvageable ones too, so that a
        // caller learns of the damage before it settles for what can be saved.
        EXPECT_FALSE(ParseResetHistory(c.text, read)) << c.text;
        ASSERT_EQ(c.salvaged, SalvageResetHistory(c.text, read)) << c.text;
        if (!c.salvaged) continue;
        EXPECT_EQ(3u, read.total) << c.text;
        EXPECT_EQ(c.entries, read.entries.size()) << c.text;
    }
}

// The same boot may be computed a little differently each time, so boots match when they differ by
// less than kSameBootSeconds, in either direction; a difference of exactly that much is another
// boot. Boot 0 means unknown and matches nothing, not even the entry here that also has 0.
TEST(ResetHistoryFile, OneBootIsKnownWithinItsTolerance) {
    ResetHistory history;
    AddReset(history, {kMorning, "a", 1773030000});
    AddReset(history, {kMorning, "older file", 0});
    const struct {
        long long boot;
        bool noticed;
    } cases[] = {
        {1773030000, true}, {1773030000 + kSameBootSeconds - 1, true}, {1773030000 - kSameBootSeconds + 1, true},
        {1773030000 + kSameBootSeconds, false}, {1773040000, false}, {0, false},
    };
    for (const auto &c : cases) EXPECT_EQ(c.noticed, NoticedInBoot(history, c.boot)) << c.boot;
}

TEST(ResetTexts, TheReasonComesFromTheLastRecord) {
    const LastHealth failing = Failing();
    const LastHealth refresh = {kMorning, RecordedHealth::RefreshFailing, "the ISA bus stayed busy", kFailedAt, 12};
    const LastHealth stopped = {kMorning, RecordedHealth::Stopped, "", {0, 0}, 300};
    const LastHealth passing = {kMorning, RecordedHealth::Passing, "", {0, 0}, 90};
    // A null record stands for no record at all. Of the four records, the failing check alone has
    // the board's remaining seconds in its text: the 12, 300 and 90 of the others are left out.
    // The failing ones show the since time, the stopped and passing ones the time of the record.
    const struct {
        const LastHealth *record;
        const char *reason;
    } cases[] = {
        {&failing, "check failing since 2026-03-09 07:03:40: heartbeat C:\\HMI\\alive is 95 s old, largest age "
                   "60 s (the board had 86 s left at 2026-03-09 07:05:12)"},
        {&refresh, "refresh failing since 2026-03-09 07:03:40: the ISA bus stayed busy"},
        {&stopped, "the keep-alive had stopped at 2026-03-09 07:05:12 and left the watchdog counting"},
        {&passing, "checks passing when last recorded at 2026-03-09 07:05:12: the keep-alive or the machine hung"},
        {nullptr, "no keep-alive record: the machine hung as a whole"},
    };
    for (const auto &c : cases) EXPECT_EQ(c.reason, ResetReason(c.record));
    EXPECT_EQ("the previous restart was caused by the watchdog: no keep-alive record: the machine hung as a whole",
              PreviousRestartLine(ResetReason(nullptr)));
}

TEST(ResetTexts, StatusAndHistoryShowTheNewestFirst) {
    // Added oldest first, as AddReset expects, and shown in reverse. The two entries have
    // different offsets, and each is printed in its own: +01:00 for the first, +02:00 for the
    // second.
    ResetHistory history;
    AddReset(history, {kFailedAt, "no keep-alive record: the machine hung as a whole"});
    // The quotes and the backslash appear unchanged in the lines for people, while JSON needs each
    // of them escaped, or the output could not be parsed.
    AddReset(history, {kNewYear, "check \"a\\b\" failing"});
    const struct {
        ResetHistory history;
        const char *line;
        const char *json;
        std::vector<std::string> lines;
        const char *historyJson;
    } cases[] = {
        {ResetHistory(), "Last reset : no watchdog reset recorded", "{\"total\":0,\"last\":null}",
         {"no watchdog reset recorded"}, "{\"total\":0,\"first\":null,\"resets\":[]}"},
        {history,
         "Last reset : by the watchdog at 2027-01-01 00:30:00 (2 in all since 2026-03-09): check \"a\\b\" failing",
         "{\"total\":2,\"last\":{\"time\":\"2027-01-01T00:30:00+02:00\",\"kind\":\"watchdog\",\"reason\":\"check \\\"a\\\\b\\\" failing\"}}",
         {"2 resets by the watchdog since 2026-03-09 07:03:40, newest first:",
          "2027-01-01 00:30:00  reset by the watchdog: check \"a\\b\" failing",
          "2026-03-09 07:03:40  reset by the watchdog: no keep-alive record: the machine hung as a whole"},
         "{\"total\":2,\"first\":\"2026-03-09T07:03:40+01:00\",\"resets\":["
         "{\"time\":\"2027-01-01T00:30:00+02:00\",\"kind\":\"watchdog\",\"reason\":\"check \\\"a\\\\b\\\" failing\"},"
         "{\"time\":\"2026-03-09T07:03:40+01:00\",\"kind\":\"watchdog\",\"reason\":\"no keep-alive record: the machine hung as a whole\"}]}"},
        {HistoryOf(52), "Last reset : by the watchdog at 2026-03-11 10:05:12 (52 in all since 2026-03-09): reason 51",
         "{\"total\":52,\"last\":{\"time\":\"2026-03-11T10:05:12+01:00\",\"kind\":\"watchdog\",\"reason\":\"reason 51\"}}", {}, nullptr},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.line, LastResetLine(c.history));
        EXPECT_EQ(c.json, ResetsJson(c.history));
        // An empty list or a null pointer in a case means that this output is not compared; for
        // the 52 entries the lines that matter are checked below.
        if (!c.lines.empty()) EXPECT_EQ(c.lines, HistoryLines(c.history));
        if (c.historyJson) EXPECT_EQ(c.historyJson, HistoryJson(c.history));
    }
    // One heading and 50 entries make 51 lines. Entries 0 and 1 have dropped out, so the last line
    // is "reason 2", two hours after kMorning, while the heading still gives the time of the very
    // first reset and the full count of 52.
    const std::vector<std::string> long_ = HistoryLines(HistoryOf(52));
    ASSERT_EQ(51u, long_.size());
    EXPECT_EQ("52 resets by the watchdog since 2026-03-09 07:05:12, the last 50 listed, newest first:", long_[0]);
    EXPECT_EQ("2026-03-11 10:05:12  reset by the watchdog: reason 51", long_[1]);
    EXPECT_EQ("2026-03-09 09:05:12  reset by the watchdog: reason 2", long_[50]);
}

}  // namespace
