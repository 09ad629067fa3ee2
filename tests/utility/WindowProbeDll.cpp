// The probe inside the utility: a WH_GETMESSAGE hook procedure that answers
// the probe message posted to one of the program's windows.
#include "WindowProbe.h"
#include "resource.h"  // the utility's icon

using namespace utilitytest;

namespace {

// The count is reported in full even when the array is too small: 30 items give a count of 30 with
// 24 filled in. A window without a menu gives -1, and the loop does not run.
void ReadSystemMenu(HWND window, WindowProbeReport &report) {
    HMENU menu = GetSystemMenu(window, FALSE);
    report.menuItemCount = menu ? GetMenuItemCount(menu) : -1;
    const int listed = report.menuItemCount < 24 ? report.menuItemCount : 24;
    for (int i = 0; i < listed; ++i) {
        ProbedMenuItem &item = report.menuItems[i];
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        info.dwTypeData = item.text;
        // The size is in characters, not bytes. The call overwrites it with the text's length, so
        // it is set afresh for each item.
        info.cch = sizeof item.text / sizeof item.text[0];
        if (GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) {
            item.id = info.wID;
            item.type = info.fType;
        }
    }
}

uint64_t Handle(LRESULT value) { return static_cast<uint64_t>(value); }

void ReadIcons(HWND window, WindowProbeReport &report) {
    report.bigIcon = Handle(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
    report.smallIcon = Handle(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
    report.dragIcon = Handle(SendMessageW(window, WM_QUERYDRAGICON, 0, 0));
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // The type is a value in the low style bits, not a flag, so it is masked out and compared
        // whole. Without such a child the field stays as it was.
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            report.iconControlIcon = Handle(SendMessageW(child, STM_GETICON, 0, 0));
            break;
        }
    }
    // Loaded as shared, so this is the very handle the program loaded itself.
    report.applicationIcon =
        reinterpret_cast<uint64_t>(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME)));
}

// Opens the mapping by the name built from this process's own id, the same id the test takes from
// the window. If it cannot be opened, there is no answer and the test's wait times out.
void Answer(HWND window) {
    wchar_t name[64];
    WindowProbeMappingName(GetCurrentProcessId(), name);
    HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name);
    if (!mapping) return;
    WindowProbeReport *report =
        static_cast<WindowProbeReport *>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(WindowProbeReport)));
    if (report) {
        ReadSystemMenu(window, *report);
        ReadIcons(window, *report);
        // Set last, after every other field, because the test copies the report as soon as it sees
        // 1.
        InterlockedExchange(&report->done, 1);
        UnmapViewOfFile(report);
    }
    CloseHandle(mapping);
}

}  // namespace

// Answers only on removal: a message merely peeked at passes through the hook again when it is
// taken out, and would be answered twice.
extern "C" __declspec(dllexport) LRESULT CALLBACK WindowProbeHook(int code, WPARAM removal, LPARAM message) {
    MSG *msg = reinterpret_cast<MSG *>(message);
    if (code == HC_ACTION && removal == PM_REMOVE && msg->message == WindowProbeMessage()) {
        Answer(msg->hwnd);
        msg->message = WM_NULL;  // the program never sees it
    }
    return CallNextHookEx(nullptr, code, removal, message);
}
