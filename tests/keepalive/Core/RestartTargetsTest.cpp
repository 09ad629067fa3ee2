// Which processes --restart-app ends, as a table over the facts the system
// gives: the program's own processes in the session where it starts again,
// and what they started; never a copy at another path, another session's
// process (Wine has one session, so only here), or the keep-alive itself.
#include <gtest/gtest.h>

#include <vector>

#include "KeepAlive/Core/RestartTargets.h"

namespace {

using cli::ProcessFacts;

const unsigned long kSession = 2;
const unsigned long kSelf = 99;

TEST(RestartTargets, OnlyTheProgramItselfInItsSessionAndWhatItStarted) {
    const struct {
        const char *what;
        std::vector<ProcessFacts> processes;
        std::vector<unsigned long> ended;
    } cases[] = {
        {"the program, with a child and a grandchild",
         {{10, 1, kSession, true, 100}, {11, 10, kSession, false, 110}, {12, 11, kSession, false, 120}},
         {10, 11, 12}},
        {"a copy at another path, in the same session, hung or not",
         {{10, 1, kSession, true, 100}, {20, 1, kSession, false, 100}}, {10}},
        {"the program in another user's session, as after a Remote Desktop connection",
         {{10, 1, kSession, true, 100}, {30, 1, 3, true, 100}, {31, 30, 3, false, 110}}, {10}},
        {"nobody at the console: no session matches", {{30, 1, 3, true, 100}}, {}},
        {"a process whose parent id was the program's before it ended: made earlier, so not its child",
         {{10, 1, kSession, true, 100}, {40, 10, kSession, false, 50}}, {10}},
        {"a parent whose making cannot be told keeps its children", {{10, 1, kSession, true, 0}, {11, 10, kSession, false, 110}},
         {10}},
        {"the keep-alive itself, were it the program or its child",
         {{kSelf, 1, kSession, true, 100}, {10, 1, kSession, true, 100}, {kSelf, 10, kSession, false, 110}}, {10}},
        {"two instances of the program, one a child of the other, each once",
         {{10, 1, kSession, true, 100}, {11, 10, kSession, true, 110}}, {10, 11}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.ended, cli::ProcessesToEnd(c.processes, kSession, kSelf)) << c.what;
}

}  // namespace
