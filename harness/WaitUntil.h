// Waiting for something another process or thread does: the one deadline
// loop every test and benchmark shares.
#pragma once

#include <windows.h>

#include <functional>

namespace testsupport {

// Polls every 20 ms until the condition holds; false when the time ran out first.
bool WaitUntil(const std::function<bool()> &condition, DWORD timeoutMs = 20000);

}  // namespace testsupport
