// Free physical memory, for --min-free-memory.
#pragma once

namespace cli {

// Whole megabytes; false when the system does not say.
bool FreePhysicalMemoryMB(unsigned long long &megabytes);

}  // namespace cli
