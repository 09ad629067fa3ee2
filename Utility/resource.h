// Resource and control identifiers of the utility.
#pragma once

#define IDD_ABOUTBOX                    100
#define IDS_ABOUTBOX                    101
#define IDD_TARROW_WDT_UTILITY_DIALOG   102
#define IDR_MAINFRAME                   128

// System command of the About entry on the main dialog's system menu.
#define IDM_ABOUTBOX                    0x0010

// Main dialog controls, in tab order from 1000.
#define IDC_EDIT_ACTIVE                 1000
#define IDC_EDIT_MODE                   1001
#define IDC_EDIT_COUNTER                1002
#define IDC_EDIT_STATUS                 1003
#define IDC_COMBO_ACTIVE                1004
#define IDC_COMBO_MODE                  1005
#define IDC_COMBO_COUNTER               1006
#define IDC_BUTTON_TRIGGER              1007
#define IDC_BUTTON_SET_ACTIVE           1008
#define IDC_BUTTON_SET_MODE             1009
#define IDC_BUTTON_SET_COUNTER          1010
#define IDC_BUTTON_CLEAR_STATUS         1011
#define IDC_EDIT_MESSAGE                1012

#ifndef IDC_STATIC
#define IDC_STATIC                      (-1)
#endif
