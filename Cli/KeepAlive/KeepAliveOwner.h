// The running keep-alive as another process sees it: the small record it
// shares while it holds the machine. 0 in a field means not known.
#pragma once

namespace cli {

struct KeepAliveOwner {
    unsigned long processId;
    unsigned long timeoutSeconds;  // effective
    unsigned long intervalSeconds;
};

}  // namespace cli
