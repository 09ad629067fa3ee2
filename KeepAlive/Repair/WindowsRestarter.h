// The restarter on Windows: InitiateShutdownW, a forced restart for an
// application that hung, with the shutdown privilege enabled first. Wine
// answers error 120 (not implemented); its InitiateSystemShutdownExW
// answers success and does nothing, so it must not stand in.
#pragma once

#include <memory>

#include "KeepAlive/Core/Restarter.h"

namespace cli {

std::unique_ptr<Restarter> MakeWindowsRestarter();

}  // namespace cli
