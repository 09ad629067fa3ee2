// The message line's text after each button, by the library's result.
#pragma once

#include <string>

#include "OperationWords.h"

// Each button makes one of the changes both programs name.
using ButtonAction = terms::Operation;

// Only WDT_SUCCESS (1) is success: -1 (not ready) and -2 (out of range) both fail.
bool IsSuccess(int result);
std::wstring ButtonMessage(ButtonAction action, int result);
