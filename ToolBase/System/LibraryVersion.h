// The loaded library's version as "major.minor", as the metrics label it.
#pragma once

#include <string>

#include "Tarrow_WDT.h"

namespace cli {

inline std::string LibraryVersionText() {
    int major = 0, minor = 0;
    WDT_Get_DLL_Version(&major, &minor);  // touches no port
    return std::to_string(major) + "." + std::to_string(minor);
}

}  // namespace cli
