// The deferred custom action that checks KEEPALIVE before the service is
// registered. Its CustomActionData is the whole command line,
// "<installed Tarrow_WDT_Cli.exe>" service check <KEEPALIVE>, so the tool
// reads the options exactly as the service will. A refusal fails the
// action, and with it the install, which rolls everything back.
#include "CheckReport.h"
#include "MsiSession.h"
#include "ToolRun.h"

namespace {

const unsigned long kTimeoutSeconds = 60;

}  // namespace

extern "C" UINT __stdcall CheckKeepAliveOptions(MSIHANDLE install) {
    const installer::ToolRun run =
        installer::RunTool(installer::Property(install, L"CustomActionData"), kTimeoutSeconds * 1000);
    if (installer::Succeeded(run)) return ERROR_SUCCESS;
    installer::ReportError(install, installer::CheckFailureText(run, kTimeoutSeconds));
    return ERROR_INSTALL_FAILURE;
}
