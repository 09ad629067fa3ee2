// The main dialog: four watchdog rows (Active, Mode, Counter, Status), each
// with a display field and a selector or action, and a message line. Counter
// and status are polled twice a second; Active and Mode are read at start and
// after a successful Set in their own row. The system menu ends with an
// About entry, and the window carries the application icon.
#pragma once

#include <windows.h>

#include "DialogLayer/Controls.h"
#include "DialogLayer/MessageMap.h"
#include "DialogLayer/ModalDialog.h"
#include "ListContents.h"
#include "resource.h"

class CTarrow_WDT_UtilityDlg : public CModalDialog {
public:
    enum { IDD = IDD_TARROW_WDT_UTILITY_DIALOG };

    explicit CTarrow_WDT_UtilityDlg(HWND parent = nullptr);

protected:
    void DoDataExchange() override;
    BOOL OnInitDialog() override;
    bool OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnDestroy();
    void OnTimer(UINT_PTR nIDEvent);
    void OnBnClickedSetActive();
    void OnBnClickedSetMode();
    void OnBnClickedSetCounter();
    void OnBnClickedClearStatus();
    void OnBnClickedTrigger();

    void UpdateCounterDisplay();

    HICON m_hIcon;
    CEditControl m_editActive;
    CEditControl m_editMode;
    CEditControl m_editCounter;
    CEditControl m_editStatus;
    CComboBoxControl m_comboActive;
    CComboBoxControl m_comboMode;
    CComboBoxControl m_comboCounter;
    CEditControl m_editMessage;

private:
    typedef MessageMap<CTarrow_WDT_UtilityDlg> Map;
    static const Map::Entry kMessageMap[];

    static void FillList(CComboBoxControl &combo, const ListContents &contents);
    void UpdateActiveDisplay();
    void UpdateModeDisplay();
    void UpdateStatusDisplay();
};
