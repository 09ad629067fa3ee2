// What the four display fields show for a library result.
#pragma once

#include <string>

std::wstring ActiveText(int active);    // from WDT_Get_Active
std::wstring ModeText(int mode);        // from WDT_Get_Count_Mode
std::wstring CounterText(int counter);  // from WDT_Get_Counter
std::wstring StatusText(int status);    // from WDT_Get_Status
