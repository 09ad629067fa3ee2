// What the service manager does when the keep-alive service fails: restart
// it twice, 5 s apart, also when it stops with an error rather than a crash.
#pragma once

#include <windows.h>

namespace cli {

// Sets the failure actions and the flag that applies them to a stop with an
// error; 0 or the Win32 error. `service` needs SERVICE_CHANGE_CONFIG and SERVICE_START.
DWORD ConfigureServiceRecovery(SC_HANDLE service);

// The same for this process's own service, whoever registered it (an
// installer that cannot set failure actions itself); 0 or the Win32 error.
DWORD ConfigureOwnServiceRecovery();

}  // namespace cli
