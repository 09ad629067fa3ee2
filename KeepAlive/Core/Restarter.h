// What asks Windows for an orderly restart: forced, for an application that
// hung, with a message that names the failure. A seam, so that the core's
// order of steps around it is tested with a fake, and because Wine does not
// restart.
#pragma once

#include <string>

namespace cli {

class Restarter {
public:
    virtual ~Restarter() = default;
    // True once Windows accepted the request; false with why in a few words
    // ("Windows error 120") when it did not.
    virtual bool Restart(const std::string &message, std::string &why) = 0;
};

}  // namespace cli
