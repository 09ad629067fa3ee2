// Checks on a file system that does not answer, as a share that hangs: a
// FUSE mount whose lookups are never answered (HungShare/hung_share.py,
// started from here as Wine starts any Linux program). The check fails in
// its time and says so, and a stop still makes its last write while the
// lookup hangs on.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ChipModel.h"
#include "CliCase.h"
#include "WaitUntil.h"

namespace clitest {
namespace {

using chip::kCounterRegister;
using testsupport::WaitUntil;


// The mount, in a folder of its own under /tmp (Z:\tmp\ here): nothing
// else looks inside it. Ended, and the mount detached, when this goes.
class HungShare {
public:
    HungShare() {
        const std::string unixFolder = "/tmp/tarrow-hung-" + std::to_string(GetCurrentProcessId());
        m_folder = L"Z:\\tmp\\tarrow-hung-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(m_folder.c_str(), nullptr);
        DeleteFileW((m_folder + L"ready").c_str());
        DeleteFileW((m_folder + L"release").c_str());
        const std::string command = std::string("Z:\\usr\\bin\\python3 ") + TARROW_HUNG_SHARE_SCRIPT + " " +
                                    unixFolder + "/mnt " + unixFolder + "/ready " + unixFolder + "/release";
        std::wstring wide(command.begin(), command.end());
        STARTUPINFOW startup = {sizeof startup};
        if (!CreateProcessW(nullptr, &wide[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &m_process)) {
            m_why = "python3 did not start: error " + std::to_string(GetLastError());
            return;
        }
        const bool ready = WaitUntil(
            [&] {
                return GetFileAttributesW((m_folder + L"ready").c_str()) != INVALID_FILE_ATTRIBUTES ||
                       WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0;
            },
            kWaitMs);
        m_mounted = ready && GetFileAttributesW((m_folder + L"ready").c_str()) != INVALID_FILE_ATTRIBUTES;
        if (!m_mounted) m_why = "no FUSE mount can be made here (hung_share.py gave up)";
    }
    ~HungShare() {
        HANDLE release = CreateFileW((m_folder + L"release").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                     nullptr);
        if (release != INVALID_HANDLE_VALUE) CloseHandle(release);
        // A Linux program's handle says nothing of its end: it removes READY once the mount is gone.
        if (m_mounted)
            WaitUntil([&] { return GetFileAttributesW((m_folder + L"ready").c_str()) == INVALID_FILE_ATTRIBUTES; },
                      kWaitMs);
        if (m_process.hProcess) {
            CloseHandle(m_process.hThread);
            CloseHandle(m_process.hProcess);
        }
        DeleteFileW((m_folder + L"release").c_str());
        RemoveDirectoryW((m_folder + L"mnt").c_str());
        RemoveDirectoryW(m_folder.c_str());
    }
    bool Mounted() const { return m_mounted; }
    const std::string &Why() const { return m_why; }
    // A path inside the mount: any lookup of it hangs.
    std::wstring Path(const std::wstring &name) const { return m_folder + L"mnt\\" + name; }

private:
    std::wstring m_folder;
    PROCESS_INFORMATION m_process = {};
    bool m_mounted = false;
    std::string m_why;
};

std::string Narrowed(const std::wstring &text) { return std::string(text.begin(), text.end()); }

class CliHungPath : public CliCase {};

TEST_F(CliHungPath, AChecksPathThatDoesNotAnswerFailsInTimeAndTheStopStillWrites) {
    // Each keep-alive ends only once its lookup does: after the share goes.
    std::vector<std::unique_ptr<ChildProcess>> leftBehind;
    HungShare share;
    if (!share.Mounted()) GTEST_SKIP() << share.Why();
    const std::wstring heartbeat = share.Path(L"alive"), program = share.Path(L"check.exe");
    const struct {
        const char *name;
        std::wstring options;
        std::string failing;
    } cases[] = {
        {"heartbeat file", L"--heartbeat-file \"" + heartbeat + L"\"",
         "check failing: heartbeat " + Narrowed(heartbeat) + " did not answer within 0.5 s"},
        // The program is searched for on the path that hangs.
        {"check command's program", L"--check-command \"" + program + L"\" --check-timeout 1",
         "check failing: command \"" + Narrowed(program) + "\" did not answer within 1 s"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        board->Reset();
        board->SetManualClock(true);
        std::unique_ptr<ChildProcess> keepAlive =
            StartCli(L"keepalive --timeout 8 --interval 1 --disable-on-exit " + c.options);
        ASSERT_TRUE(keepAlive->WaitForOutput("keep-alive started", kWaitMs)) << keepAlive->Err();
        EXPECT_TRUE(WaitUntil([&] { return keepAlive->Err().find(c.failing) != std::string::npos; }, kWaitMs))
            << keepAlive->Err();
        const Finished stop = Cli(L"keepalive stop");
        EXPECT_EQ(0u, stop.exitCode) << stop.out << stop.err;
        EXPECT_NE(std::string::npos, stop.out.find(") stopped\n")) << stop.out << stop.err;
        EXPECT_EQ(0, Watchdog(kCounterRegister)) << "counter 0 was written on the way out";
        leftBehind.push_back(std::move(keepAlive));
    }
}

}  // namespace
}  // namespace clitest
