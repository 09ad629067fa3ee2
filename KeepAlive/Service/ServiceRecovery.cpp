#include "KeepAlive/Service/ServiceRecovery.h"

#include "KeepAlive/ServiceTexts/ServiceIdentity.h"
#include "ToolBase/System/UniqueHandle.h"

namespace cli {

DWORD ConfigureServiceRecovery(SC_HANDLE service) {
    // The last action repeats for every later failure: a third that does
    // nothing keeps it to two restarts until the failure count resets.
    SC_ACTION actions[kRestartCount + 1] = {};
    for (unsigned i = 0; i < kRestartCount; ++i) actions[i] = {SC_ACTION_RESTART, kRestartDelayMs};
    actions[kRestartCount] = {SC_ACTION_NONE, 0};
    SERVICE_FAILURE_ACTIONSW failure = {};
    failure.dwResetPeriod = kFailureResetSeconds;
    failure.cActions = kRestartCount + 1;
    failure.lpsaActions = actions;
    if (!ChangeServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS, &failure)) return GetLastError();
    // Without the flag only a crash counts; a clean stop still ends with 0 and is not restarted.
    // A service manager that does not know the setting (ERROR_INVALID_LEVEL) has crashes only.
    SERVICE_FAILURE_ACTIONS_FLAG flag = {TRUE};
    if (!ChangeServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, &flag) &&
        GetLastError() != ERROR_INVALID_LEVEL)
        return GetLastError();
    return ERROR_SUCCESS;
}

DWORD ConfigureOwnServiceRecovery() {
    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager.Valid()) return GetLastError();
    ServiceHandle service(OpenServiceW(manager.Get(), kServiceName, SERVICE_CHANGE_CONFIG | SERVICE_START));
    if (!service.Valid()) return GetLastError();
    return ConfigureServiceRecovery(service.Get());
}

}  // namespace cli
