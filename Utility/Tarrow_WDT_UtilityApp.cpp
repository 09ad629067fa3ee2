#include "Tarrow_WDT_UtilityApp.h"

#include <commctrl.h>

#include "Tarrow_WDT_UtilityDlg.h"

CTarrow_WDT_UtilityApp theApp;

BOOL CTarrow_WDT_UtilityApp::InitInstance() {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    // The program stores no settings: this only names the key they would go
    // under, as the start-up always has.
    SetRegistryKey(L"Local AppWizard-Generated Applications");

    CTarrow_WDT_UtilityDlg dlg;
    dlg.DoModal();

    // The dialog was the whole program: end here rather than run a message loop.
    return FALSE;
}
