// The About box: the program's icon, name, version and release date. Its
// template says everything it shows, so it has no members or handlers of its
// own; OK, Enter, Esc and the close box end it.
#pragma once

#include <windows.h>

#include "DialogLayer/ModalDialog.h"
#include "resource.h"

class CAboutDlg : public CModalDialog {
public:
    enum { IDD = IDD_ABOUTBOX };

    explicit CAboutDlg(HWND parent = nullptr) : CModalDialog(IDD, parent) {}
};
