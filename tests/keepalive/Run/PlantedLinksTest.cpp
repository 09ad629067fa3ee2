// Links planted where the keep-alive writes, as a user without administrator
// rights could plant them: at the log's name, as the log's folder, and at the
// metrics file's old temporary name. Nothing is written through them, and
// what they lead to is left as it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseFolder.h"
#include "KeepAlive/Run/KeepAliveReporter.h"
#include "ToolBase/System/AtomicReplace.h"
#include "ToolBase/System/WholeFile.h"
#include "ToolBase/System/WideText.h"

namespace {

// Wine makes no symbolic link from a Windows program: ln does, started as
// the Unix program it is, on the Unix names of both paths (no shell reads
// its command line: the case's paths hold no blanks).
std::string UnixName(const std::wstring &path) {
    typedef char *(CDECL * ToUnix)(LPCWSTR);
    const ToUnix toUnix =
        reinterpret_cast<ToUnix>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    if (!toUnix) return std::string();
    char *name = toUnix(path.c_str());
    if (!name) return std::string();
    const std::string unixName = name;
    HeapFree(GetProcessHeap(), 0, name);
    return unixName;
}

bool MakeLink(const std::wstring &link, const std::wstring &target) {
    std::wstring command = cli::Wide("/bin/ln -s " + UnixName(target) + " " + UnixName(link));
    std::vector<wchar_t> line(command.begin(), command.end());
    line.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(L"Z:\\bin\\ln", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    // Wine's handle of a Unix process may be signalled before it ends.
    WIN32_FILE_ATTRIBUTE_DATA data;
    for (int i = 0; i < 100; ++i, Sleep(50))
        if (GetFileAttributesExW(link.c_str(), GetFileExInfoStandard, &data)) return true;
    return false;
}

void Write(const std::wstring &path, const std::string &text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD done = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    CloseHandle(file);
}

std::string Read(const std::wstring &path) {
    std::string text;
    cli::ReadWholeFile(path, text);
    return text;
}

class PlantedLinks : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryW(elsewhere.c_str(), nullptr));
        Write(victim, "the victim's own text\n");
    }
    void TearDown() override {
        for (const std::wstring &name : {L"victim.txt", L"ka.log", L"ka.log.1"}) DeleteFileW((elsewhere + name).c_str());
        RemoveDirectoryW(elsewhere.c_str());
    }
    testsupport::CaseFolder folder{L"planted_links"};
    std::wstring elsewhere = folder.File(L"elsewhere\\");  // a folder the links lead to
    std::wstring victim = elsewhere + L"victim.txt";
};

TEST_F(PlantedLinks, ALogThatIsALinkIsNotWrittenThrough) {
    const std::wstring log = folder.File(L"ka.log");
    ASSERT_TRUE(MakeLink(log, victim));
    cli::KeepAliveReporter reporter(cli::Utf8(log), 1024, nullptr);
    std::string problem;
    EXPECT_EQ(cli::LogStart::CannotOpen, reporter.Open(false, problem));
    EXPECT_NE(std::string::npos, problem.find("it is a link, or reached through one")) << problem;
    reporter.Report(cli::KeepAliveEvent::Started, "a line for the log");  // it goes to the console
    EXPECT_EQ("the victim's own text\n", Read(victim));
}

TEST_F(PlantedLinks, ALogFolderThatIsALinkIsRefusedAndNothingIsWrittenOrMovedThere) {
    Write(elsewhere + L"ka.log", std::string(2000, 'v'));  // as big as a log to rotate
    Write(elsewhere + L"ka.log.1", "an older log of someone's\n");
    const std::wstring logs = folder.File(L"logs");
    ASSERT_TRUE(MakeLink(logs, elsewhere));
    cli::KeepAliveReporter judged(cli::Utf8(logs + L"\\ka.log"), 1024, nullptr);
    std::string problem;
    EXPECT_EQ(cli::LogStart::UsersCanChange, judged.Open(true, problem));
    EXPECT_EQ("users can change " + cli::Utf8(logs) + ": it is a link to another place", problem);

    // Not judged (a user's own run): what is opened is still checked.
    cli::KeepAliveReporter unjudged(cli::Utf8(logs + L"\\ka.log"), 1024, nullptr);
    EXPECT_EQ(cli::LogStart::CannotOpen, unjudged.Open(false, problem));
    unjudged.Report(cli::KeepAliveEvent::Started, "a line for the log");
    EXPECT_EQ(std::string(2000, 'v'), Read(elsewhere + L"ka.log"));
    EXPECT_EQ("an older log of someone's\n", Read(elsewhere + L"ka.log.1"));
}

TEST_F(PlantedLinks, ALinkAtTheOldTemporaryNameIsNeitherWrittenThroughNorMoved) {
    const std::wstring metrics = folder.File(L"wdt.prom");
    ASSERT_TRUE(MakeLink(metrics + L".new", victim));
    EXPECT_EQ("", cli::ReplaceFileAtomically(metrics, "tarrow_wdt_up 1\n", cli::Durability::Unflushed));
    EXPECT_EQ("tarrow_wdt_up 1\n", Read(metrics));
    EXPECT_EQ("the victim's own text\n", Read(victim));
    EXPECT_EQ("the victim's own text\n", Read(metrics + L".new")) << "the link is where it was";
}

}  // namespace
