/*
 * Consults the last error only for WDT_ERROR_NOT_READY, so a stale ERROR_BUSY alters nothing else.
 */
#include "ToolBase/System/LibraryResult.h"

#include <windows.h>

#include "Tarrow_WDT.h"
#include "ToolBase/Texts/ResultMessages.h"

namespace cli {

int Explained(int result) {
    return result == WDT_ERROR_NOT_READY && GetLastError() == ERROR_BUSY ? kResultBusBusy : result;
}

}  // namespace cli
