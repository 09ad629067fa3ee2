/*
 * Asks Windows for the available physical memory and rounds it down to units of 1048576 bytes.
 */
#include "MemoryCheck.h"

#include <windows.h>

namespace cli {

bool FreePhysicalMemoryMB(unsigned long long &megabytes) {
    MEMORYSTATUSEX status;
    // GlobalMemoryStatusEx fails unless the size is set first.
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return false;
    megabytes = status.ullAvailPhys / (1024ull * 1024ull);
    return true;
}

}  // namespace cli
