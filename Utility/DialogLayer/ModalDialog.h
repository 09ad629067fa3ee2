// A dialog run modally from a template in the program's resources. Its
// controls are bound by identifier once, at initialisation; its messages go
// to the derived dialog's message map, and whatever the map leaves gets the
// dialog's default handling. OK and Cancel end the dialog, so Esc, the
// close box and Enter in a field close it.
#pragma once

#include <windows.h>

#include "Controls.h"

class CModalDialog {
public:
    explicit CModalDialog(UINT templateId, HWND parent = nullptr);
    virtual ~CModalDialog() = default;
    CModalDialog(const CModalDialog &) = delete;
    CModalDialog &operator=(const CModalDialog &) = delete;

    // Shows the dialog and returns when it has closed: IDOK, IDCANCEL or -1.
    INT_PTR DoModal();
    HWND GetSafeHwnd() const { return m_hWnd; }

protected:
    // Binds the controls through DoDataExchange; true puts the focus on the first control.
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange() {}
    void BindControl(int controlId, CControl &control);

    // The derived dialog's message map. False leaves the message to default handling.
    virtual bool OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result);

    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    void OnDestroy() { Default(); }

    // Default handling of the message being handled now.
    LRESULT Default();
    void EndDialog(INT_PTR result) { ::EndDialog(m_hWnd, result); }
    // Without a caption the box carries the application's name.
    int ShowMessageBox(const wchar_t *text, const wchar_t *caption = nullptr, UINT type = MB_OK);

    HWND m_hWnd = nullptr;

private:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    UINT m_templateId;
    HWND m_parent;
    WNDPROC m_defaultProc = nullptr;  // the dialog class's own procedure
    Message m_current = {};
};
