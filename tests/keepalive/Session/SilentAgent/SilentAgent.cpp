// An agent that connects to its pipe as the real one would, then never
// answers: what the service meets in an agent that hangs.
//   silent_agent session-agent TOKEN
#include <windows.h>

#include <string>

#include "KeepAlive/Agent/AgentMessages.h"

int main(int argc, char **argv) {
    if (argc != 3 || !cli::IsAgentToken(argv[2])) return 2;
    const std::string name = cli::AgentPipeName(argv[2]);
    for (int tries = 0; tries < 100; ++tries) {
        HANDLE pipe = CreateFileA(name.c_str(), GENERIC_READ | FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) {
            Sleep(INFINITE);
            return 0;
        }
        Sleep(100);
    }
    return 1;
}
