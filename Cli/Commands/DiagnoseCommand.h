// diagnose: gathers what a protected machine needs, reading only, and says
// it item by item (Cli/CommandLine/DiagnoseReport.h).
#pragma once

namespace cli {

// Lines or --json; status 0 when no item fails, 1 otherwise.
int RunDiagnose(bool json);

}  // namespace cli
