#include "Tarrow_WDT_UtilityDlg.h"

#include "AboutDlg.h"
#include "ButtonMessages.h"
#include "DialogLayer/ResourceString.h"
#include "DisplayTexts.h"
#include "IconPlacement.h"
#include "Tarrow_WDT.h"

namespace {
const UINT_PTR kPollTimer = 1;
const UINT kPollPeriodMs = 500;
}  // namespace

// A command of our own on the system menu: its low four bits are the
// system's, and the system's own commands start at 0xF000.
static_assert((IDM_ABOUTBOX & 0xFFF0) == IDM_ABOUTBOX, "low four bits of a system command are reserved");
static_assert(IDM_ABOUTBOX < 0xF000, "0xF000 and above are the system's own commands");

// Order matters: the first matching row handles the message.
const CTarrow_WDT_UtilityDlg::Map::Entry CTarrow_WDT_UtilityDlg::kMessageMap[] = {
    Map::OnSysCommand<&CTarrow_WDT_UtilityDlg::OnSysCommand>(),
    Map::On<WM_PAINT, &CTarrow_WDT_UtilityDlg::OnPaint>(),
    Map::OnQueryDragIcon<&CTarrow_WDT_UtilityDlg::OnQueryDragIcon>(),
    Map::On<WM_DESTROY, &CTarrow_WDT_UtilityDlg::OnDestroy>(),
    Map::OnTimer<&CTarrow_WDT_UtilityDlg::OnTimer>(),
    Map::OnClicked<IDC_BUTTON_SET_ACTIVE, &CTarrow_WDT_UtilityDlg::OnBnClickedSetActive>(),
    Map::OnClicked<IDC_BUTTON_SET_MODE, &CTarrow_WDT_UtilityDlg::OnBnClickedSetMode>(),
    Map::OnClicked<IDC_BUTTON_SET_COUNTER, &CTarrow_WDT_UtilityDlg::OnBnClickedSetCounter>(),
    Map::OnClicked<IDC_BUTTON_CLEAR_STATUS, &CTarrow_WDT_UtilityDlg::OnBnClickedClearStatus>(),
    Map::OnClicked<IDC_BUTTON_TRIGGER, &CTarrow_WDT_UtilityDlg::OnBnClickedTrigger>(),
};

CTarrow_WDT_UtilityDlg::CTarrow_WDT_UtilityDlg(HWND parent)
    : CModalDialog(IDD, parent), m_hIcon(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

bool CTarrow_WDT_UtilityDlg::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    return DispatchMessageMap(kMessageMap, *this, message, wParam, lParam, result);
}

void CTarrow_WDT_UtilityDlg::DoDataExchange() {
    BindControl(IDC_EDIT_ACTIVE, m_editActive);
    BindControl(IDC_EDIT_MODE, m_editMode);
    BindControl(IDC_EDIT_COUNTER, m_editCounter);
    BindControl(IDC_EDIT_STATUS, m_editStatus);
    BindControl(IDC_COMBO_ACTIVE, m_comboActive);
    BindControl(IDC_COMBO_MODE, m_comboMode);
    BindControl(IDC_COMBO_COUNTER, m_comboCounter);
    BindControl(IDC_EDIT_MESSAGE, m_editMessage);
}

BOOL CTarrow_WDT_UtilityDlg::OnInitDialog() {
    CModalDialog::OnInitDialog();

    // The About entry goes after the system menu's own items, and only
    // when there is a menu and a text to show.
    HMENU systemMenu = GetSystemMenu(m_hWnd, FALSE);
    if (systemMenu) {
        const std::wstring aboutText = LoadResourceString(IDS_ABOUTBOX);
        if (!aboutText.empty()) {
            AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, aboutText.c_str());
        }
    }
    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    // The starting selections are fixed; they do not follow the chip.
    FillList(m_comboActive, ActiveListContents());
    FillList(m_comboMode, ModeListContents());
    FillList(m_comboCounter, CounterListContents());

    // The values are not shown; the call binds the version export with the
    // other eleven, so the program starts only against a complete library.
    int major = 0;
    int minor = 0;
    WDT_Get_DLL_Version(&major, &minor);

    if (WDT_Library_Initial() == 0) {
        // Without the provider the dialog stays open, unpolled, with empty fields.
        ShowMessageBox(L"Initial Library failed!!!");
    } else {
        UpdateActiveDisplay();
        UpdateModeDisplay();
        SetTimer(m_hWnd, kPollTimer, kPollPeriodMs, nullptr);
    }
    return TRUE;
}

void CTarrow_WDT_UtilityDlg::FillList(CComboBoxControl &combo, const ListContents &contents) {
    combo.ResetContent();
    for (size_t position = 0; position < contents.entries.size(); ++position)
        combo.InsertString(static_cast<int>(position), contents.entries[position]);
    combo.SetCurSel(contents.selection);
}

// The system passes its own information in the low four bits of the command.
void CTarrow_WDT_UtilityDlg::OnSysCommand(UINT nID, LPARAM) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout(m_hWnd);
        dlgAbout.DoModal();
    } else {
        Default();
    }
}

// A dialog class has no icon of its own, so while minimised the dialog
// draws m_hIcon itself, centred in whatever client area it has.
void CTarrow_WDT_UtilityDlg::OnPaint() {
    if (!IsIconic(m_hWnd)) {
        Default();
        return;
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const int iconWidth = GetSystemMetrics(SM_CXICON);
    const int iconHeight = GetSystemMetrics(SM_CYICON);
    RECT client;
    GetClientRect(m_hWnd, &client);
    const IconOrigin origin =
        CentredIconOrigin(client.right - client.left, client.bottom - client.top, iconWidth, iconHeight);
    DrawIcon(dc, origin.x, origin.y, m_hIcon);
    EndPaint(m_hWnd, &paint);
}

// Shown as the cursor while the minimised window is dragged.
HCURSOR CTarrow_WDT_UtilityDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CTarrow_WDT_UtilityDlg::OnDestroy() {
    CModalDialog::OnDestroy();
    // Unloads the provider; the timer ends with the window.
    WDT_Library_Release();
}

void CTarrow_WDT_UtilityDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kPollTimer) {
        UpdateCounterDisplay();
        UpdateStatusDisplay();
    }
    Default();
}

void CTarrow_WDT_UtilityDlg::UpdateActiveDisplay() { m_editActive.SetText(ActiveText(WDT_Get_Active())); }

void CTarrow_WDT_UtilityDlg::UpdateModeDisplay() { m_editMode.SetText(ModeText(WDT_Get_Count_Mode())); }

void CTarrow_WDT_UtilityDlg::UpdateCounterDisplay() { m_editCounter.SetText(CounterText(WDT_Get_Counter())); }

void CTarrow_WDT_UtilityDlg::UpdateStatusDisplay() { m_editStatus.SetText(StatusText(WDT_Get_Status())); }

// A Set button passes its list's position on unchanged: the position is the
// value, and -1 (text typed into the field) is refused by the library.
void CTarrow_WDT_UtilityDlg::OnBnClickedSetActive() {
    const int result = WDT_Set_Active(m_comboActive.GetCurSel());
    m_editMessage.SetText(ButtonMessage(ButtonAction::SetActive, result));
    if (IsSuccess(result)) UpdateActiveDisplay();
}

void CTarrow_WDT_UtilityDlg::OnBnClickedSetMode() {
    const int result = WDT_Set_Count_Mode(m_comboMode.GetCurSel());
    m_editMessage.SetText(ButtonMessage(ButtonAction::SetMode, result));
    if (IsSuccess(result)) UpdateModeDisplay();
}

// Counter and status are polled, so the next tick shows the effect.
void CTarrow_WDT_UtilityDlg::OnBnClickedSetCounter() {
    const int result = WDT_Set_Counter(m_comboCounter.GetCurSel());
    m_editMessage.SetText(ButtonMessage(ButtonAction::SetCounter, result));
}

void CTarrow_WDT_UtilityDlg::OnBnClickedClearStatus() {
    const int result = WDT_Set_Status_Clear();
    m_editMessage.SetText(ButtonMessage(ButtonAction::ClearStatus, result));
}

void CTarrow_WDT_UtilityDlg::OnBnClickedTrigger() {
    const int result = WDT_Set_Trigger();
    m_editMessage.SetText(ButtonMessage(ButtonAction::Trigger, result));
}
