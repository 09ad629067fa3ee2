// Whether the keep-alive trusts its record folder: the owner and access-list
// judgement on security descriptors built from text, as Windows stores them
// and as Wine makes them up; then the whole judgement on real folders of
// this case, as far as Wine keeps their security (it keeps no owner, and
// grants everyone what the Unix mode bits say).
#include <windows.h>

#include <gtest/gtest.h>

#include <sddl.h>
#include <aclapi.h>

#include <string>
#include <vector>

#include "AdministratorsOnlyFolder.h"
#include "CaseFolder.h"
#include "LetEveryoneChange.h"
#include "KeepAlive/Journal/FolderTrustText.h"
#include "ToolBase/System/FolderJudge.h"

namespace {

using cli::FolderTrust;

// TrustedInstaller, the owner of the Windows folder on Windows.
const wchar_t kTrustedInstaller[] = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
// The user Wine runs as, the owner it names for every file.
const wchar_t kWineUser[] = L"S-1-5-21-0-0-0-1000";

// One descriptor judged alone. systemFilesOwner stands for the owner of the Windows folder, which
// may own a trusted folder too; with null, only the built-in owners are left.
struct DescriptorCase {
    const char *what;
    const wchar_t *sddl;
    const wchar_t *systemFilesOwner;  // null: unknown
    bool trusted;
};

// The rows pin two conditions. The owner must be administrators, SYSTEM or systemFilesOwner, and
// nobody else may hold more than read and traverse, 0x1200a9. Adding files (0x2) and folders (0x4)
// to that gives 0x1200af, which is refused, as are delete (SD), changing the access list (WD as a
// right) and taking ownership (WO) on their own. Inherit-only entries (IO) count as well, since
// they decide who controls what is made inside later; the exception is CREATOR OWNER (CO), which
// is harmless while only administrators can create there.
const DescriptorCase kDescriptors[] = {
    {"the tool's folder as Windows stores it: generic rights mapped, inherit-only copies kept",
     L"O:BAD:P(A;;FA;;;SY)(A;OICIIO;GA;;;SY)(A;;FA;;;BA)(A;OICIIO;GA;;;BA)(A;;0x1200a9;;;WD)(A;OICIIO;GR;;;WD)",
     nullptr, true},
    {"owned by SYSTEM, everyone may read and traverse", L"O:SYD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;GRGX;;;WD)", nullptr, true},
    {"a deny entry takes nothing away from trust", L"O:BAD:(D;;FA;;;BU)(A;;FA;;;BA)", nullptr, true},
    {"owned by a user", L"O:S-1-5-21-1-2-3-1001D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;WD)", nullptr, false},
    {"owned by a user who gave it to nobody else", L"O:S-1-5-21-1-2-3-1001D:P(A;;FA;;;SY)(A;;FA;;;BA)", nullptr, false},
    {"no access list", L"O:BA", nullptr, false},
    {"everyone may write", L"O:BAD:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1301bf;;;WD)", nullptr, false},
    {"users may add files and folders, as in %ProgramData%", L"O:BAD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)(A;CI;0x6;;;BU)",
     nullptr, false},
    {"users may change its access list only", L"O:BAD:(A;;FA;;;BA)(A;;WD;;;BU)", nullptr, false},
    {"users may take it over only", L"O:BAD:(A;;FA;;;BA)(A;;WO;;;BU)", nullptr, false},
    {"users may delete it only", L"O:BAD:(A;;FA;;;BA)(A;;SD;;;BU)", nullptr, false},
    {"users get full control of what is made inside", L"O:BAD:(A;;FA;;;BA)(A;OICIIO;GA;;;BU)", nullptr, false},
    // It is handed to whoever makes something inside: here only administrators can.
    {"what is made inside belongs to its maker", L"O:BAD:(A;;FA;;;BA)(A;OICIIO;GA;;;CO)", nullptr, true},
    {"what users make inside belongs to them, but users may make things there",
     L"O:BAD:(A;;FA;;;BA)(A;OICIIO;GA;;;CO)(A;;0x1200af;;;BU)", nullptr, false},
    {"C:\\Windows\\System32 as Windows keeps it",
     L"O:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464D:PAI"
     L"(A;;FA;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464)"
     L"(A;CIIO;GA;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464)(A;;0x1301bf;;;SY)"
     L"(A;OICIIO;GA;;;SY)(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)(A;;0x1200a9;;;BU)(A;OICIIO;GXGR;;;BU)"
     L"(A;OICIIO;GA;;;CO)(A;;0x1200a9;;;S-1-15-2-1)(A;OICIIO;GXGR;;;S-1-15-2-1)",
     kTrustedInstaller, true},
    {"C:\\ as Windows keeps it: users may make folders", L"O:SYD:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)"
                                                          L"(A;CI;0x4;;;AU)(A;OICIIO;SDGXGWGR;;;AU)",
     kTrustedInstaller, false},
    {"generic write for everyone", L"O:BAD:(A;;FA;;;BA)(A;;GW;;;WD)", nullptr, false},
    {"owned by the owner of the Windows folder", L"O:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"
                                                  L"D:P(A;;FA;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-"
                                                  L"2271478464)(A;;FA;;;SY)(A;;0x1200a9;;;BU)",
     kTrustedInstaller, true},
    {"the same when the Windows folder's owner is unknown", L"O:S-1-5-80-956008885-3418522649-1831038044-1853292631-"
                                                            L"2271478464D:P(A;;FA;;;SY)(A;;0x1200a9;;;BU)",
     nullptr, false},
    {"a folder under Wine: owned by its one user", L"O:S-1-5-21-0-0-0-1000D:(A;OICI;FA;;;SY)(A;OICI;FA;;;S-1-5-21-0-0-0-1000)"
                                                   L"(A;OICI;0x1200a9;;;WD)",
     kWineUser, true},
    {"a folder under Wine that everyone may write", L"O:S-1-5-21-0-0-0-1000D:(A;OICI;FA;;;SY)"
                                                    L"(A;OICI;FA;;;S-1-5-21-0-0-0-1000)(A;OICI;0x1301ff;;;WD)",
     kWineUser, false},
};

// Judges each row's descriptor without touching a disk, then one case that text cannot express on
// both systems.
TEST(FolderTrust, OwnerAndAccessListAsTheKeepAliveJudgesThem) {
    for (const DescriptorCase &c : kDescriptors) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.sddl, SDDL_REVISION_1, &descriptor, nullptr))
            << c.what;
        // Stays null for rows without a systemFilesOwner, which is how the judgement is told that
        // the owner is unknown.
        PSID systemFilesOwner = nullptr;
        if (c.systemFilesOwner) ASSERT_TRUE(ConvertStringSidToSidW(c.systemFilesOwner, &systemFilesOwner)) << c.what;
        // EXPECT rather than ASSERT, so that a wrong row is reported by name, its memory is still
        // freed and the remaining rows still run.
        EXPECT_EQ(c.trusted, cli::FolderSecurityTrusted(descriptor, systemFilesOwner)) << c.what;
        // Both conversion functions allocate with LocalAlloc and leave the freeing to the caller.
        if (systemFilesOwner) LocalFree(systemFilesOwner);
        LocalFree(descriptor);
    }

    // A null access list lets everyone in. Built by hand: Wine reads
    // "D:NO_ACCESS_CONTROL" as an empty list, which lets nobody in.
    SECURITY_DESCRIPTOR open;
    // This gives an absolute descriptor, which stores pointers to its parts instead of copies. The
    // owner's SID must therefore live until the judgement is done, and is freed last.
    ASSERT_TRUE(InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION));
    PSID administrators = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidW(L"BA", &administrators));
    // With administrators as a trusted owner, the access list is the only thing left that can
    // cause the refusal.
    ASSERT_TRUE(SetSecurityDescriptorOwner(&open, administrators, FALSE));
    // TRUE says that a list is present and nullptr that it is null. The \"no access list\" row
    // above is the other form, where the descriptor has no list at all.
    ASSERT_TRUE(SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE));
    EXPECT_FALSE(cli::FolderSecurityTrusted(&open, nullptr)) << "a null access list";
    LocalFree(administrators);
}

// Access lists as Windows keeps them, for the chains below.
const wchar_t kRootAsWindowsKeepsIt[] =  // C:\: users may make folders, and own what they make
    L"O:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464D:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)"
    L"(A;OICI;0x1200a9;;;BU)(A;OICIIO;SDGRGWGX;;;AU)(A;;0x4;;;AU)";
// Users (BU) and app packages (AC) can only read here. TrustedInstaller owns the folder, so it
// passes only when the judgement is given that owner.
const wchar_t kProgramFilesAsWindowsKeepsIt[] =
    L"O:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464D:PAI"
    L"(A;;FA;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464)"
    L"(A;CIIO;GA;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464)(A;;0x1301bf;;;SY)"
    L"(A;OICIIO;GA;;;SY)(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)(A;;0x1200a9;;;BU)(A;OICIIO;GXGR;;;BU)"
    L"(A;OICIIO;GA;;;CO)(A;;0x1200a9;;;AC)(A;OICIIO;GXGR;;;AC)";
// The users' 0x116 is 0x2 add files, 0x4 add folders, 0x10 and 0x100 write attributes. It lacks
// 0x40, delete children, and 0x10000, delete the folder itself, so a folder already inside cannot
// be swapped for another.
const wchar_t kProgramDataAsWindowsKeepsIt[] =  // users may add files and folders, not remove them
    L"O:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICIIO;GA;;;CO)(A;OICI;0x1200a9;;;BU)(A;CI;0x116;;;BU)";
// What an installer's folder under C:\Program Files inherits.
const wchar_t kInstalledUnderProgramFiles[] =
    L"O:BAD:AI(A;ID;FA;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464)(A;ID;0x1301bf;;;SY)"
    L"(A;ID;0x1301bf;;;BA)(A;ID;0x1200a9;;;BU)(A;ID;0x1200a9;;;AC)";
// An administrator's folder made under C:\: Authenticated Users may modify it.
const wchar_t kMadeUnderRoot[] =
    L"O:BAD:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1200a9;;;BU)(A;OICIID;0x1301bf;;;AU)";
// Only administrators may change it, not inherited: as the tool makes its folders.
const wchar_t kAdministratorsOnly[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;WD)";
// Fails on both counts: a user owns it, and everyone has full control.
const wchar_t kOpenToEveryone[] = L"O:S-1-5-21-1-2-3-1001D:(A;OICI;FA;;;WD)";

// A program's folder with the folders above it. The order matters, because the folder at index 0
// is held to a stricter rule than its parents, and the expected result is an index into this list.
struct ChainCase {
    const char *what;
    std::vector<const wchar_t *> chain;  // the program's folder first, up to the root
    size_t culprit;                      // the first folder found wanting; chain.size() for none
};

// In the program's own folder, a right to add files is already too much, since a file could be put
// beside the program. A folder above is found wanting only if users own it, can delete it or its
// children, or can change its access list. So 0x1200e9, which is read and traverse plus 0x40,
// makes a parent the culprit, while C:\\ProgramData with 0x116 passes. Inherit-only entries on a
// parent do not count, because they give no right over the folder that already exists below. A
// three-folder chain without a culprit expects 3.
const ChainCase kChains[] = {
    {"C:\\Program Files\\HMI\\hmi.exe",
     {kInstalledUnderProgramFiles, kProgramFilesAsWindowsKeepsIt, kRootAsWindowsKeepsIt}, 3},
    {"C:\\ProgramData\\Tarrow\\fix.exe in a folder made as the tool makes its own: users may add to "
     "C:\\ProgramData, which swaps nothing",
     {kAdministratorsOnly, kProgramDataAsWindowsKeepsIt, kRootAsWindowsKeepsIt}, 3},
    {"C:\\ProgramData\\Vendor\\fix.exe, inheriting: users may add files beside the program",
     {L"O:BAD:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIIOID;GA;;;CO)(A;OICIID;0x1200a9;;;BU)(A;CIID;0x116;;;BU)",
      kProgramDataAsWindowsKeepsIt, kRootAsWindowsKeepsIt},
     0},
    {"C:\\open\\adminonly\\fix.exe: users may rename adminonly away and put their own in its place",
     {kAdministratorsOnly, kOpenToEveryone, kRootAsWindowsKeepsIt}, 1},
    {"C:\\Tools\\bin\\fix.exe, Tools made by an administrator under C:\\",
     {kAdministratorsOnly, kMadeUnderRoot, kRootAsWindowsKeepsIt}, 1},
    {"C:\\Tools\\fix.exe", {kMadeUnderRoot, kRootAsWindowsKeepsIt}, 0},
    {"a folder above lets users delete what it holds, and nothing else",
     {kAdministratorsOnly, L"O:BAD:P(A;;FA;;;BA)(A;;0x1200e9;;;BU)", kRootAsWindowsKeepsIt}, 1},
    {"a folder above lets users delete it, and nothing else",
     {kAdministratorsOnly, L"O:BAD:P(A;;FA;;;BA)(A;;0x1301a9;;;BU)", kRootAsWindowsKeepsIt}, 1},
    {"a folder above lets users change its access list",
     {kAdministratorsOnly, L"O:BAD:P(A;;FA;;;BA)(A;;0x1600a9;;;BU)", kRootAsWindowsKeepsIt}, 1},
    {"a folder above belongs to a user", {kAdministratorsOnly, L"O:S-1-5-21-1-2-3-1001D:P(A;;FA;;;BA)"}, 1},
    {"a folder above gives users full control of what is made in it later, and nothing now",
     {kAdministratorsOnly, L"O:BAD:P(A;;FA;;;BA)(A;;0x1200a9;;;BU)(A;OICIIO;GA;;;BU)", kRootAsWindowsKeepsIt}, 3},
    {"a folder above lets users write, not delete", {kAdministratorsOnly, L"O:BAD:P(A;;FA;;;BA)(A;;GRGWGX;;;BU)"}, 2},
    {"the root lets users delete what it holds", {kAdministratorsOnly, L"O:SYD:P(A;;FA;;;BA)(A;;0x1200e9;;;BU)"}, 1},
    {"a folder above has no access list", {kAdministratorsOnly, L"O:BA", kRootAsWindowsKeepsIt}, 1},
};

// Builds each chain in memory and compares the index of the first bad folder, so a refusal for the
// wrong folder fails the test too.
TEST(FolderTrust, EveryFolderUpToTheRootKeepsUsersFromSwappingTheProgramsFolder) {
    PSID trustedInstaller = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidW(kTrustedInstaller, &trustedInstaller));
    for (const ChainCase &c : kChains) {
        std::vector<PSECURITY_DESCRIPTOR> chain;
        for (const wchar_t *sddl : c.chain) {
            PSECURITY_DESCRIPTOR descriptor = nullptr;
            ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
                << c.what;
            // Keeps the order of the row, program's folder first, because the result is a position
            // in this vector.
            chain.push_back(descriptor);
        }
        // For { kAdministratorsOnly, kOpenToEveryone, root } the first folder passes and the
        // second does not, so the answer is 1 and the root no longer matters.
        EXPECT_EQ(c.culprit, cli::FirstFolderUsersCanChange(chain, trustedInstaller)) << c.what;
        for (PSECURITY_DESCRIPTOR descriptor : chain) LocalFree(descriptor);
    }
    LocalFree(trustedInstaller);
}

// Compares whole sentences, since the reason differs between the two refusals while the advice
// stays the same. The path appears as it was passed, trailing backslash included.
TEST(FolderTrust, TheProblemSaysWhichFolderAndWhatToDo) {
    EXPECT_EQ("C:\\ProgramData\\Tarrow_WDT\\ was not made by administrators: not used; remove it",
              cli::UntrustedRecordFolderProblem("C:\\ProgramData\\Tarrow_WDT\\", FolderTrust::UsersCanChange));
    EXPECT_EQ("C:\\ProgramData\\Tarrow_WDT\\ is a link to another place: not used; remove it",
              cli::UntrustedRecordFolderProblem("C:\\ProgramData\\Tarrow_WDT\\", FolderTrust::Link));
}

// Runs the judgement on real folders. The results also depend on the folders above the case's own,
// as these are judged too.
class RecordFolderOnDisk : public testing::Test {
protected:
    // With the descriptor the keep-alive gives the folder.
    bool MakeAsTheKeepAliveDoes(const std::wstring &path) { return testsupport::MakeAdministratorsOnlyFolder(path); }

    // GoogleTest builds a new fixture for each test, so each one starts with a fresh case folder.
    testsupport::CaseFolder folder{L"record_folder"};
};

// Takes one path through its states in order: missing, made for administrators only, then opened
// to everyone. Each step relies on the one before it.
TEST_F(RecordFolderOnDisk, MissingMadeByTheKeepAliveOpenedToEveryoneOrAFile) {
    const std::wstring records = folder.File(L"Tarrow_WDT\\");
    EXPECT_EQ(FolderTrust::Missing, cli::JudgeFolder(records));
    ASSERT_TRUE(MakeAsTheKeepAliveDoes(records));
    EXPECT_EQ(FolderTrust::Trusted, cli::JudgeFolder(records));
    EXPECT_EQ(FolderTrust::Trusted, cli::JudgeFolder(records.substr(0, records.size() - 1)))
        << "without the trailing backslash too";
    // Only the access list changes here, so the different answer below comes from that and not
    // from another path or owner.
    ASSERT_TRUE(testsupport::LetEveryoneChange(records));
    EXPECT_EQ(FolderTrust::UsersCanChange, cli::JudgeFolder(records));

    // Something that exists but is no folder must not count as Missing, or a caller could take the
    // name for free.
    const std::wstring file = folder.File(L"not_a_folder");
    HANDLE made = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, made);
    // The file was opened without sharing, so the handle is closed before the judgement looks at
    // the path.
    CloseHandle(made);
    EXPECT_EQ(FolderTrust::UsersCanChange, cli::JudgeFolder(file + L"\\"));
}

// Checks that the judgement climbs to the parents and names the folder at fault, not the one it
// was asked about.
TEST_F(RecordFolderOnDisk, AFolderInsideOneUsersCanChangeIsNamedByThatOne) {
    const std::wstring open = folder.File(L"open");
    const std::wstring kept = open + L"\\adminonly";
    ASSERT_TRUE(CreateDirectoryW(open.c_str(), nullptr));
    ASSERT_TRUE(MakeAsTheKeepAliveDoes(kept));
    std::wstring culprit;
    // While open still has its default security, the whole chain passes and culprit stays empty.
    // This is the baseline for the change below.
    EXPECT_EQ(FolderTrust::Trusted, cli::JudgeFolder(kept, culprit));
    EXPECT_EQ(L"", culprit);
    ASSERT_TRUE(testsupport::LetEveryoneChange(open));
    // bin and adminonly are both made for administrators only, so the refusal can come only from
    // open, two levels above bin.
    ASSERT_TRUE(MakeAsTheKeepAliveDoes(kept + L"\\bin"));
    EXPECT_EQ(FolderTrust::UsersCanChange, cli::JudgeFolder(kept + L"\\bin\\", culprit));
    // The culprit is given without a trailing backslash, although the path asked about had one.
    EXPECT_EQ(open, culprit) << "the folder above, where users may rename adminonly away";
    std::wstring judged;
    // later does not exist, so the judgement falls on the nearest existing folder, adminonly,
    // where it would be made. judged names that folder, while culprit still names open above it.
    EXPECT_EQ(FolderTrust::UsersCanChange, cli::JudgeFolderOrWhereItWouldBeMade(kept + L"\\later", judged, culprit));
    EXPECT_EQ(kept, judged);
    EXPECT_EQ(open, culprit);
}

}  // namespace
