// Dialog controls bound by identifier: thin wrappers over the control's
// window that speak its messages.
#pragma once

#include <windows.h>

#include <string>

class CControl {
public:
    void Attach(HWND window) { m_hWnd = window; }
    HWND GetSafeHwnd() const { return m_hWnd; }
    void SetText(const std::wstring &text);

protected:
    HWND m_hWnd = nullptr;
};

class CEditControl : public CControl {};

class CComboBoxControl : public CControl {
public:
    void ResetContent();
    void InsertString(int position, const std::wstring &text);
    void SetCurSel(int position);
    // The selected position, or -1 (CB_ERR) when the operator typed into the field.
    int GetCurSel() const;
};
