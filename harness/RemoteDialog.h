// Reading and driving another process's dialog through window messages,
// the way an operator's clicks and keys reach it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "WaitUntil.h"

namespace utilitytest {

using testsupport::WaitUntil;

std::vector<HWND> TopLevelWindows(DWORD processId);
std::wstring WindowText(HWND window);
std::wstring ClassName(HWND window);

// The main dialog: the process's dialog-class window with the given caption
// that holds its first control, the Active field. The start-up message box has the same class and,
// as shipped, the same caption, but not that control.
HWND FindMainDialog(DWORD processId, const std::wstring &caption = L"Tarrow_WDT_Utility");
HWND FindMessageBox(DWORD processId);
// A visible top-level window of the process with this class and caption.
HWND FindVisibleWindow(DWORD processId, const std::wstring &windowClass, const std::wstring &caption);
// Direct children, in their order (a dialog's: its template's order).
std::vector<HWND> ChildWindows(HWND parent);
// The message box's text (its static control 0xFFFF).
std::wstring MessageBoxText(HWND messageBox);

std::wstring ControlText(HWND dialog, int controlId);
void SetControlText(HWND dialog, int controlId, const std::wstring &text);
std::vector<std::wstring> ComboEntries(HWND dialog, int comboId);
int ComboSelection(HWND dialog, int comboId);
void SelectComboEntry(HWND dialog, int comboId, int position);
// Replaces the text in a combo box's edit field by typing it, key by key.
void TypeIntoCombo(HWND dialog, int comboId, const std::wstring &text);
// A click on a button, handled completely before this returns.
void ClickButton(HWND dialog, int buttonId);
// A key pressed with the focus on one control, as the dialog's message loop receives it.
void PressKey(HWND dialog, int controlId, UINT virtualKey);
// A key pressed and released, posted to the window's thread as it stands,
// for a loop that reads the thread's keys itself (a menu being tracked).
void PostKey(HWND window, UINT virtualKey);

}  // namespace utilitytest
