/*
 * Each call sends its message and waits for the control to answer, so the text passed need only
 * live that long.
 */
#include "Controls.h"

void CControl::SetText(const std::wstring &text) { SetWindowTextW(m_hWnd, text.c_str()); }

void CComboBoxControl::ResetContent() { SendMessageW(m_hWnd, CB_RESETCONTENT, 0, 0); }

void CComboBoxControl::InsertString(int position, const std::wstring &text) {
    // Position -1 appends at the end.
    SendMessageW(m_hWnd, CB_INSERTSTRING, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(text.c_str()));
}

void CComboBoxControl::SetCurSel(int position) {
    // Position -1 clears the selection.
    SendMessageW(m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
}

int CComboBoxControl::GetCurSel() const { return static_cast<int>(SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0)); }
