#include "KeepAlive/Checks/MemoryCheck.h"

#include <windows.h>

#include "KeepAlive/Health/HealthCheckTexts.h"

namespace cli {

CheckResult MemoryCheck::Run() {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return Failing("free memory: the system does not say");
    const unsigned long long freeMB = status.ullAvailPhys / (1024ull * 1024ull);
    if (freeMB < m_floorMB) return Failing(MemoryLowText(freeMB, m_floorMB));
    return Passing();
}

}  // namespace cli
