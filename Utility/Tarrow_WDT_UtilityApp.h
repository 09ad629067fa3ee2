// The utility's application: its startup runs the main dialog and ends the
// program when the dialog closes.
//
// Help is left unhandled on purpose: no help file ships, so F1 and the usual
// Help command (57670) do nothing.
#pragma once

#include "DialogLayer/Application.h"

class CTarrow_WDT_UtilityApp : public CApplication {
public:
    BOOL InitInstance() override;
};

extern CTarrow_WDT_UtilityApp theApp;
