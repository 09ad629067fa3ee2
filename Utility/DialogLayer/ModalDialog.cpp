/*
 * Runs a dialog template modally and brings its window messages to the object. DoModal hands
 * `this` to DialogProc, which stores it with the window and puts WindowProc in front of the
 * dialog's own procedure. From then on HandleMessage offers each message to the derived map, then
 * to OK and Cancel, and last to default handling.
 */
#include "ModalDialog.h"

#include "Application.h"

CModalDialog::CModalDialog(UINT templateId, HWND parent) : m_templateId(templateId), m_parent(parent) {}

INT_PTR CModalDialog::DoModal() {
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), m_parent, &DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

BOOL CModalDialog::OnInitDialog() {
    // An override that skips this base method leaves the controls unbound.
    DoDataExchange();
    return TRUE;
}

void CModalDialog::BindControl(int controlId, CControl &control) { control.Attach(GetDlgItem(m_hWnd, controlId)); }

bool CModalDialog::OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT &) { return false; }

LRESULT CModalDialog::Default() {
    return CallWindowProcW(m_defaultProc, m_hWnd, m_current.message, m_current.wParam, m_current.lParam);
}

int CModalDialog::ShowMessageBox(const wchar_t *text, const wchar_t *caption, UINT type) {
    // Without a caption, an application object must exist.
    if (!caption) caption = CApplication::Current()->AppName().c_str();
    return MessageBoxW(m_hWnd, text, caption, type);
}

// The dialog manager's procedure sees WM_INITDIALOG first. From there on the
// window is subclassed, so a handler can run default handling before its own
// work (WM_DESTROY) rather than only after it.
INT_PTR CALLBACK CModalDialog::DialogProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    CModalDialog *dialog = reinterpret_cast<CModalDialog *>(lParam);
    dialog->m_hWnd = window;
    // The pointer must be stored before the procedure is swapped, because WindowProc uses it
    // unchecked.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(dialog));
    dialog->m_defaultProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc)));
    return dialog->OnInitDialog();
}

LRESULT CALLBACK CModalDialog::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CModalDialog *dialog = reinterpret_cast<CModalDialog *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return dialog->HandleMessage(message, wParam, lParam);
}

LRESULT CModalDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Restored at the end, so that Default() in the outer handler still passes on its own message
    // after a nested one.
    const Message outer = m_current;  // handlers may send messages to their own window
    m_current = {message, wParam, lParam};

    LRESULT result = 0;
    bool handled = OnWindowMessage(message, wParam, lParam, result);
    // A map that handles the click of IDOK or IDCANCEL itself keeps OnOK or OnCancel from running.
    if (!handled && message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDOK) {
            OnOK();
            handled = true;
        } else if (LOWORD(wParam) == IDCANCEL) {
            OnCancel();
            handled = true;
        }
    }
    if (!handled) result = Default();

    // The window's last message: the object lets go of it only after default handling, which still
    // needs `m_hWnd`.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_defaultProc));
        m_hWnd = nullptr;
    }
    m_current = outer;
    return result;
}
