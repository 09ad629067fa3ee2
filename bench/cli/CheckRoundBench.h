// The keep-alive's health checks as the keep-alive runs them: the cost of
// one round, and the processor time of a keep-alive over an hour.
#pragma once

#include <string>

// Times rounds of each check kind alone, then a process, a file and the
// memory check together; `runs` rounds each. False when a check fails.
bool BenchCheckRounds(const std::wstring &folder, int runs);
// What handing an event line to the queue costs a round, with a slow writer behind it.
void BenchEventQueue(int runs);

// Runs a keep-alive with a process, a file and the memory check for
// `minutes`, refreshing every `intervalSeconds`, and prints its processor
// time scaled to an hour. False when it does not run as planned.
bool BenchKeepAliveHour(const std::wstring &folder, const wchar_t *cli, double minutes, unsigned intervalSeconds);
