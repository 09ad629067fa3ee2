// The message line's text after each button, by the library's result.
#pragma once

#include <string>

enum class ButtonAction { SetActive, SetMode, SetCounter, ClearStatus, Trigger };

// Only 1 is success: -1 (not ready) and -2 (out of range) both fail.
bool IsSuccess(int result);
std::wstring ButtonMessage(ButtonAction action, int result);
