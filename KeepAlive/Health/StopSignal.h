// The waitable events that stop a keep-alive, for checks that wait: a
// running check command ends as soon as one is signalled.
#pragma once

namespace cli {

struct StopSignal {
    void *const *events = nullptr;
    unsigned long count = 0;
};

}  // namespace cli
