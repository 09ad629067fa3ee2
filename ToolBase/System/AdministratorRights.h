// Whether this process may install and remove services.
#pragma once

namespace cli {

// Member of the Administrators group with the group enabled: an administrator
// under UAC who did not elevate has it for deny only, and is refused here
// rather than by the service manager halfway through.
bool RunsAsAdministrator();

}  // namespace cli
