// The service's agent in the user's session, in this process on fake
// sessions (Wine has no session 0): the sessions' seam answers which
// session is at the console and starts the agent as this test's user. The
// agent is the tool itself (`session-agent`), or one that connects and then
// never answers. Logon, logoff and switching users; nobody at the console;
// an agent that died or hangs; and a pipe that lets in the agent alone.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "CaseFolder.h"
#include "KeepAlive/Agent/AgentMessages.h"
#include "KeepAlive/Checks/WindowCheck.h"
#include "KeepAlive/Health/HealthCheckTexts.h"
#include "KeepAlive/Session/SessionAgents.h"
#include "KeepAlive/Session/SessionChanges.h"
#include "ToolBase/System/WideText.h"
#include "WaitUntil.h"
#include "WindowApplication.h"

namespace {

using testsupport::WindowApplication;

const unsigned long kNobody = 0xFFFFFFFF;
// The application's image name, this process's own: cases that run side by
// side each see only their own application's windows.
const std::string &Image() {
    static const std::string image = "agent_app_" + std::to_string(GetCurrentProcessId()) + ".exe";
    return image;
}

// The console's session as the test sets it; programs started as this
// process starts them, in place of the one asked for when told.
class FakeSessions : public cli::UserProgramStarter {
public:
    unsigned long session = 1;
    std::wstring substitute;           // started instead of the agent, when set
    std::wstring substituteArguments;  // with these, when set
    std::atomic<int> substitutesLeft{1000};  // for so many starts
    std::vector<std::string> tokens;   // each agent's pipe token, as started
    std::atomic<unsigned long> lastStarted{0};

    unsigned long SessionId() override { return session; }
    bool Start(const cli::ProgramToStart &request, cli::StartedProgram &started, std::string &why) override {
        if (session == kNobody) {
            why = cli::NobodyAtConsoleText();
            return false;
        }
        const std::string arguments = cli::Utf8(request.arguments);
        tokens.push_back(arguments.substr(arguments.find(' ') + 1));
        cli::ProgramToStart asked = request;
        if (substitutesLeft-- > 0) {
            if (!substitute.empty()) asked.program = substitute;
            if (!substituteArguments.empty()) asked.arguments = substituteArguments;
        }
        if (!m_self->Start(asked, started, why)) return false;
        lastStarted = started.id;
        return true;
    }

private:
    std::unique_ptr<cli::UserProgramStarter> m_self = cli::StarterAsSelf();
};

// The console keep-alive's own look, for comparison.
cli::CheckResult Here(unsigned timeoutSeconds) { return cli::AskWindowsHere()(Image(), timeoutSeconds, cli::StopSignal()); }

bool Ended(DWORD processId) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (!process) return true;
    const bool ended = WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

class SessionAgents : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::make_unique<testsupport::CaseFolder>(testsupport::CurrentTestFolderName());
        program = testsupport::PlaceWindowHelper(folder->Path(), cli::Wide(Image()));
        auto fake = std::make_unique<FakeSessions>();
        sessions = fake.get();
        agents = std::make_unique<cli::SessionAgents>(std::move(fake),
                                                      testsupport::BinFolder() + L"Tarrow_WDT_Cli.exe");
    }

    // A new agent may take a while to start under Wine: asked again until it answers.
    cli::CheckResult AskUntilAnswered(unsigned timeoutSeconds = 2) {
        cli::CheckResult result = cli::Passing();
        testsupport::WaitUntil(
            [&] {
                result = agents->Ask(Image(), timeoutSeconds);
                return result.reason.find("the session agent did not answer") == std::string::npos;
            },
            30000);
        return result;
    }

    std::unique_ptr<testsupport::CaseFolder> folder;
    std::wstring program;
    FakeSessions *sessions = nullptr;
    std::unique_ptr<cli::SessionAgents> agents;
};

// Each state of the program reads through the agent as the console's own look reads it.
TEST_F(SessionAgents, TheAgentsVerdictsAreTheConsoleKeepAlivesOwn) {
    EXPECT_EQ(Image() + " is not running", AskUntilAnswered().reason);
    EXPECT_NE(0u, agents->AgentId());
    EXPECT_EQ(Here(2).reason, agents->Ask(Image(), 2).reason);

    std::unique_ptr<WindowApplication> application(new WindowApplication(program, L""));
    Sleep(200);
    EXPECT_EQ(Image() + " has no window", agents->Ask(Image(), 2).reason);
    EXPECT_EQ(Here(2).reason, agents->Ask(Image(), 2).reason);

    application.reset(new WindowApplication(program, L"Line 3"));
    ASSERT_TRUE(application->WaitForWindow());
    EXPECT_EQ(cli::CheckVerdict::Passing, agents->Ask(Image(), 2).verdict) << agents->Ask(Image(), 2).reason;
    EXPECT_EQ(cli::CheckVerdict::Passing, Here(2).verdict);

    ASSERT_TRUE(application->Hang());
    const std::string hung = "window 'Line 3' of " + Image() + " (pid " +
                             std::to_string(application->Id()) + ") has not responded for 1 s";
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(hung, agents->Ask(Image(), 1).reason);
    EXPECT_LT(GetTickCount64() - start, 1300u);
    EXPECT_EQ(hung, Here(1).reason);
    application->Answer();
    EXPECT_EQ(cli::CheckVerdict::Passing, agents->Ask(Image(), 2).verdict) << agents->Ask(Image(), 2).reason;
    EXPECT_EQ(1u, sessions->tokens.size()) << "one agent answered every question";
}

// Logoff ends the agent and fails the check; logon starts a new one; so do
// a switch to another session and a change of user the service manager
// reports in the same session.
TEST_F(SessionAgents, FollowsLogonLogoffAndSwitchingUsers) {
    WindowApplication application(program, L"Line 3");
    ASSERT_TRUE(application.WaitForWindow());
    ASSERT_EQ(cli::CheckVerdict::Passing, AskUntilAnswered().verdict);
    const unsigned long first = agents->AgentId();

    sessions->session = kNobody;  // logged off
    EXPECT_EQ("nobody is logged on at the console", agents->Ask(Image(), 2).reason);
    EXPECT_EQ(0u, agents->AgentId());
    EXPECT_TRUE(Ended(first)) << "the agent of a user who left ended";
    EXPECT_EQ("nobody is logged on at the console", agents->Ask(Image(), 2).reason);

    sessions->session = 1;  // logged on again
    EXPECT_EQ(cli::CheckVerdict::Passing, AskUntilAnswered().verdict);
    const unsigned long second = agents->AgentId();
    EXPECT_NE(first, second);

    sessions->session = 2;  // another user's session takes the console
    EXPECT_EQ(cli::CheckVerdict::Passing, AskUntilAnswered().verdict);
    const unsigned long third = agents->AgentId();
    EXPECT_NE(second, third);
    EXPECT_TRUE(Ended(second));

    cli::NoteSessionChange();  // a new user in the same session
    EXPECT_EQ(cli::CheckVerdict::Passing, AskUntilAnswered().verdict);
    EXPECT_NE(third, agents->AgentId());
    EXPECT_TRUE(Ended(third));
    EXPECT_EQ(4u, sessions->tokens.size());

    const unsigned long last = agents->AgentId();
    agents.reset();
    EXPECT_TRUE(Ended(last)) << "the agent ends with the service";
}

TEST_F(SessionAgents, AnAgentThatDiedIsStartedAgainByTheNextQuestion) {
    WindowApplication application(program, L"Line 3");
    ASSERT_TRUE(application.WaitForWindow());
    ASSERT_EQ(cli::CheckVerdict::Passing, AskUntilAnswered().verdict);
    const unsigned long first = agents->AgentId();
    HANDLE agent = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, first);
    ASSERT_TRUE(agent);
    TerminateProcess(agent, 1);
    WaitForSingleObject(agent, 10000);
    CloseHandle(agent);
    // Time enough for a new agent to start and answer within the one question.
    const cli::CheckResult result = agents->Ask(Image(), 8);
    EXPECT_EQ(cli::CheckVerdict::Passing, result.verdict) << result.reason;
    EXPECT_NE(first, agents->AgentId());
    EXPECT_EQ(2u, sessions->tokens.size());

    // One that dies with the question asked: the same question starts another.
    agents.reset();
    auto fake = std::make_unique<FakeSessions>();
    sessions = fake.get();
    sessions->substitute = testsupport::BinFolder() + L"silent_agent.exe";
    sessions->substitutesLeft = 1;  // the next one is the tool
    agents = std::make_unique<cli::SessionAgents>(std::move(fake), testsupport::BinFolder() + L"Tarrow_WDT_Cli.exe");
    std::thread killer([&] {
        DWORD silent = 0;
        testsupport::WaitUntil([&] { return (silent = sessions->lastStarted) != 0; }, 10000);
        Sleep(500);  // asked by now
        HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, silent);
        if (process) TerminateProcess(process, 1);
        if (process) CloseHandle(process);
    });
    const cli::CheckResult asked = agents->Ask(Image(), 8);
    killer.join();
    EXPECT_EQ(cli::CheckVerdict::Passing, asked.verdict) << asked.reason;
    EXPECT_EQ(2u, sessions->tokens.size());
}

// An agent that takes the question and never answers: the check fails
// within its time-out, the agent is ended, and the next question starts
// another, and fails as promptly.
TEST_F(SessionAgents, AnAgentThatDoesNotAnswerFailsTheCheckWithinItsTimeOut) {
    sessions->substitute = testsupport::BinFolder() + L"silent_agent.exe";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const ULONGLONG start = GetTickCount64();
        const cli::CheckResult result = agents->Ask(Image(), 1);
        const ULONGLONG took = GetTickCount64() - start;
        EXPECT_EQ("the session agent did not answer for the windows of " + Image() + " within 1 s", result.reason);
        EXPECT_GE(took + 20, 1000u);
        EXPECT_LT(took, 1250u) << "a silent agent holds the round no longer than the check's time-out";
    }
    ASSERT_EQ(2u, sessions->tokens.size());
}

// While the agent is connected, a second client finds the one instance
// taken. A client that comes first, while the agent is still away, is let
// go without a question, and the pipe waits for the agent.
TEST_F(SessionAgents, ThePipeRefusesASecondClientAndAClientThatIsNotTheAgent) {
    WindowApplication application(program, L"Line 3");
    ASSERT_TRUE(application.WaitForWindow());
    ASSERT_EQ(cli::CheckVerdict::Passing, AskUntilAnswered().verdict);
    const std::wstring pipeName = cli::Wide(cli::AgentPipeName(sessions->tokens.back()));
    HANDLE second = CreateFileW(pipeName.c_str(), GENERIC_READ | FILE_WRITE_DATA, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    const DWORD error = GetLastError();
    EXPECT_EQ(INVALID_HANDLE_VALUE, second);
    EXPECT_EQ(static_cast<DWORD>(ERROR_PIPE_BUSY), error);
    if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
    EXPECT_EQ(cli::CheckVerdict::Passing, agents->Ask(Image(), 2).verdict);

    // An agent that never connects; the test's process takes its place.
    agents.reset();
    auto fake = std::make_unique<FakeSessions>();
    sessions = fake.get();
    sessions->substitute = program;
    sessions->substituteArguments = L"nowindow";
    agents = std::make_unique<cli::SessionAgents>(std::move(fake), testsupport::BinFolder() + L"Tarrow_WDT_Cli.exe");
    EXPECT_EQ("the session agent did not answer for the windows of " + Image() + " within 1 s",
              agents->Ask(Image(), 1).reason);
    const unsigned long agent = agents->AgentId();
    ASSERT_NE(0u, agent);
    HANDLE intruder = CreateFileW(cli::Wide(cli::AgentPipeName(sessions->tokens.back())).c_str(),
                                  GENERIC_READ | FILE_WRITE_DATA, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, intruder) << GetLastError();
    EXPECT_EQ("the session agent did not answer for the windows of " + Image() + " within 1 s",
              agents->Ask(Image(), 1).reason);
    EXPECT_GE(agents->Refused(), 1u);
    EXPECT_EQ(agent, agents->AgentId()) << "the agent still has its pipe";
    char question[cli::kAgentMessageBytes];
    DWORD read = 0;
    EXPECT_FALSE(ReadFile(intruder, question, sizeof question, &read, nullptr)) << "it was let go, unasked";
    EXPECT_EQ(0u, read);
    CloseHandle(intruder);
    EXPECT_EQ(1u, sessions->tokens.size());
}

// A stop ends a window check at once, whether the console looks itself or
// the service waits for its agent, however long W is.
TEST_F(SessionAgents, AStopEndsAWindowCheckAtOnceHereAndThroughTheAgent) {
    WindowApplication application(program, L"Line 3");
    ASSERT_TRUE(application.WaitForWindow());
    ASSERT_EQ(cli::CheckVerdict::Passing, AskUntilAnswered().verdict);
    ASSERT_TRUE(application.Hang());
    HANDLE stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    void *const events[] = {stopEvent};
    const cli::StopSignal stop = {events, 1};
    const cli::WindowAsker here = cli::AskWindowsHere();
    const cli::WindowAsker asks[] = {
        here, [this](const std::string &image, unsigned seconds, const cli::StopSignal &signal) {
            return agents->Ask(image, seconds, signal);
        }};
    for (const cli::WindowAsker &ask : asks) {
        ResetEvent(stopEvent);
        std::thread stopper([&] {
            Sleep(300);
            SetEvent(stopEvent);
        });
        const ULONGLONG start = GetTickCount64();
        const cli::CheckResult result = ask(Image(), 20, stop);
        const ULONGLONG took = GetTickCount64() - start;
        stopper.join();
        EXPECT_EQ(cli::CheckVerdict::Stopped, result.verdict) << result.reason;
        EXPECT_LT(took, 1500u) << "the stop waited for the window";
    }
    // The look left behind by the stop is not another program's answer.
    WindowApplication other(testsupport::PlaceWindowHelper(folder->Path(), L"other_app.exe"), L"Other");
    ASSERT_TRUE(other.WaitForWindow());
    const cli::CheckResult next = here("other_app.exe", 20, cli::StopSignal());
    EXPECT_EQ(cli::CheckVerdict::Passing, next.verdict) << next.reason;
    application.Answer();
    CloseHandle(stopEvent);
}

}  // namespace
