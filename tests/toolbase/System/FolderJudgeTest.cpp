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

#include "CaseFolder.h"
#include "LetEveryoneChange.h"
#include "KeepAlive/Journal/FolderTrustText.h"
#include "ToolBase/System/FolderJudge.h"
#include "ToolBase/System/FolderJudge.h"

namespace {

using cli::FolderTrust;

// TrustedInstaller, the owner of the Windows folder on Windows.
const wchar_t kTrustedInstaller[] = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
// The user Wine runs as, the owner it names for every file.
const wchar_t kWineUser[] = L"S-1-5-21-0-0-0-1000";

struct DescriptorCase {
    const char *what;
    const wchar_t *sddl;
    const wchar_t *systemFilesOwner;  // null: unknown
    bool trusted;
};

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

TEST(FolderTrust, OwnerAndAccessListAsTheKeepAliveJudgesThem) {
    for (const DescriptorCase &c : kDescriptors) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.sddl, SDDL_REVISION_1, &descriptor, nullptr))
            << c.what;
        PSID systemFilesOwner = nullptr;
        if (c.systemFilesOwner) ASSERT_TRUE(ConvertStringSidToSidW(c.systemFilesOwner, &systemFilesOwner)) << c.what;
        EXPECT_EQ(c.trusted, cli::FolderSecurityTrusted(descriptor, systemFilesOwner)) << c.what;
        if (systemFilesOwner) LocalFree(systemFilesOwner);
        LocalFree(descriptor);
    }

    // A null access list lets everyone in. Built by hand: Wine reads
    // "D:NO_ACCESS_CONTROL" as an empty list, which lets nobody in.
    SECURITY_DESCRIPTOR open;
    ASSERT_TRUE(InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION));
    PSID administrators = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidW(L"BA", &administrators));
    ASSERT_TRUE(SetSecurityDescriptorOwner(&open, administrators, FALSE));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE));
    EXPECT_FALSE(cli::FolderSecurityTrusted(&open, nullptr)) << "a null access list";
    LocalFree(administrators);
}

TEST(FolderTrust, TheProblemSaysWhichFolderAndWhatToDo) {
    EXPECT_EQ("C:\\ProgramData\\Tarrow_WDT\\ was not made by administrators: not used; remove it",
              cli::UntrustedRecordFolderProblem("C:\\ProgramData\\Tarrow_WDT\\", FolderTrust::UsersCanChange));
    EXPECT_EQ("C:\\ProgramData\\Tarrow_WDT\\ is a link to another place: not used; remove it",
              cli::UntrustedRecordFolderProblem("C:\\ProgramData\\Tarrow_WDT\\", FolderTrust::Link));
}

class RecordFolderOnDisk : public testing::Test {
protected:
    // With the descriptor the keep-alive gives the folder.
    bool MakeAsTheKeepAliveDoes(const std::wstring &path) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
                L"D:P(A;OICI;GA;;;SY)(A;OICI;GA;;;BA)(A;OICI;GR;;;WD)", SDDL_REVISION_1, &descriptor, nullptr))
            return false;
        SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
        const BOOL made = CreateDirectoryW(path.c_str(), &attributes);
        LocalFree(descriptor);
        return made != FALSE;
    }

    testsupport::CaseFolder folder{L"record_folder"};
};

TEST_F(RecordFolderOnDisk, MissingMadeByTheKeepAliveOpenedToEveryoneOrAFile) {
    const std::wstring records = folder.File(L"Tarrow_WDT\\");
    EXPECT_EQ(FolderTrust::Missing, cli::JudgeFolder(records));
    ASSERT_TRUE(MakeAsTheKeepAliveDoes(records));
    EXPECT_EQ(FolderTrust::Trusted, cli::JudgeFolder(records));
    EXPECT_EQ(FolderTrust::Trusted, cli::JudgeFolder(records.substr(0, records.size() - 1)))
        << "without the trailing backslash too";
    ASSERT_TRUE(testsupport::LetEveryoneChange(records));
    EXPECT_EQ(FolderTrust::UsersCanChange, cli::JudgeFolder(records));

    const std::wstring file = folder.File(L"not_a_folder");
    HANDLE made = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, made);
    CloseHandle(made);
    EXPECT_EQ(FolderTrust::UsersCanChange, cli::JudgeFolder(file + L"\\"));
}

}  // namespace
