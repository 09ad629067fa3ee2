#include <windows.h>

#include "Tarrow_WDT_UtilityApp.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) { return theApp.Run(); }
