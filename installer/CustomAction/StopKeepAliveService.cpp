// The deferred custom action that stops the keep-alive service before an
// uninstall removes it, and the rollback action that starts it again.
//
// The stop is the tool's own, "<installed Tarrow_WDT_Cli.exe>" service stop
// (the CustomActionData), so it is judged exactly as `service uninstall`
// judges it: a stop whose last write was not made leaves the watchdog
// counting with nothing to feed it, so it fails the uninstall, whose
// rollback starts the service again.
#include "CheckReport.h"
#include "MsiSession.h"
#include "ToolRun.h"

namespace {

// The tool waits up to 30 s for a service still starting, then 20 s for its stop.
const unsigned long kTimeoutSeconds = 90;

}  // namespace

extern "C" UINT __stdcall StopKeepAliveService(MSIHANDLE install) {
    const installer::ToolRun run =
        installer::RunTool(installer::Property(install, L"CustomActionData"), kTimeoutSeconds * 1000);
    if (installer::Succeeded(run)) {
        installer::ReportInfo(install, installer::ToolText(run.output));
        return ERROR_SUCCESS;
    }
    installer::ReportError(install, installer::StopFailureText(run, kTimeoutSeconds));
    return ERROR_INSTALL_FAILURE;
}

// CustomActionData is the service's name. A service that runs already, or
// cannot be started, is left as it is: a rollback goes on regardless.
extern "C" UINT __stdcall StartKeepAliveServiceAgain(MSIHANDLE install) {
    const std::wstring name = installer::Property(install, L"CustomActionData");
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager) return ERROR_SUCCESS;
    SC_HANDLE service = OpenServiceW(manager, name.c_str(), SERVICE_START);
    if (service) {
        if (!StartServiceW(service, 0, nullptr) && GetLastError() != ERROR_SERVICE_ALREADY_RUNNING)
            installer::ReportInfo(install, L"could not start " + name + L" again (error " +
                                               std::to_wstring(GetLastError()) + L")");
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return ERROR_SUCCESS;
}
