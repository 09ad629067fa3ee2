// The utility's application: its startup runs the main dialog and ends the
// program when the dialog closes.
//
// The class library's Help command (57670, also F1) is deliberately left
// without a handler: no help file ships, so it does nothing.
#pragma once

#include "DialogLayer/Application.h"

class CTarrow_WDT_UtilityApp : public CApplication {
public:
    BOOL InitInstance() override;
};

extern CTarrow_WDT_UtilityApp theApp;
