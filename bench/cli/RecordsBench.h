// What the reset records cost: writing the Prometheus text atomically, as a
// keep-alive with a metrics file would each round, and the start-up read of
// a full reset history.
#pragma once

#include <string>

// `runs` of each, in `folder`; false when a write or read fails.
bool BenchRecords(const std::wstring &folder, int runs);
