// What a window check costs a round: a look at a responding window in this
// process, as the console keep-alive makes it, and a question through the
// session agent, as the service asks it (here on this session, started as
// this process's user).
#pragma once

#include <string>

// `runs` x 10 checks of each; false when a check fails or the window never shows.
bool BenchWindowChecks(const std::wstring &folder, int runs);
