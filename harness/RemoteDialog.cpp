/*
 * Finds another process's windows and reads or drives their controls from outside. Lookups go
 * through the top-level windows of one process and tell them apart by class, caption, visibility
 * and the presence of one control. Text, combo box and button calls then pass through one helper
 * that sends a message with a time limit, so a hung target yields -1 instead of blocking the
 * caller. Keys are posted instead, so those calls return before the target has handled them.
 * Nothing is remembered between calls.
 */
#include "RemoteDialog.h"

#include "resource.h"  // the utility's control identifiers

namespace utilitytest {

namespace {

const UINT kSendTimeoutMs = 5000;

// Gives the message's own result, or -1 when the send failed or timed out. CB_ERR is -1 too, so a
// combo box's refusal and a timeout look the same to the callers.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result))
        return -1;
    return static_cast<LRESULT>(result);
}

HWND Control(HWND dialog, int controlId) { return GetDlgItem(dialog, controlId); }

}  // namespace

std::vector<HWND> TopLevelWindows(DWORD processId) {
    struct Search {
        DWORD processId;
        std::vector<HWND> found;
    } search = {processId, {}};
    // The callback captures nothing, as it must to convert to a plain function pointer; the
    // process id and the list reach it through the LPARAM.
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            Search *s = reinterpret_cast<Search *>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->processId) s->found.push_back(window);
            // TRUE keeps the enumeration going, since a process can own several top-level windows.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring WindowText(HWND window) {
    // Asked by message because GetWindowTextW does not read the text of a control in another
    // process.
    const LRESULT length = Send(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return std::wstring();
    // One place more than the length, for the terminator: "OK" gives length 2 and a buffer of 3,
    // and the 2 characters reported as copied set the final size.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = Send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

std::wstring ClassName(HWND window) {
    // Holds 63 characters and the terminator; a longer class name is cut to fit.
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

HWND FindMainDialog(DWORD processId, const std::wstring &caption) {
    // #32770 is the system's dialog class. It is tested first, so that the text messages, which
    // can each wait up to 5 s, go to dialogs only.
    for (HWND window : TopLevelWindows(processId))
        if (ClassName(window) == L"#32770" && WindowText(window) == caption && GetDlgItem(window, IDC_EDIT_ACTIVE))
            return window;
    return nullptr;
}

HWND FindMessageBox(DWORD processId) {
    // A message box is recognised by what it lacks: a visible dialog without the Active field.
    // With several, the first one enumerated is taken.
    for (HWND window : TopLevelWindows(processId))
        if (ClassName(window) == L"#32770" && !GetDlgItem(window, IDC_EDIT_ACTIVE) && IsWindowVisible(window))
            return window;
    return nullptr;
}

HWND FindVisibleWindow(DWORD processId, const std::wstring &windowClass, const std::wstring &caption) {
    for (HWND window : TopLevelWindows(processId))
        if (IsWindowVisible(window) && ClassName(window) == windowClass && WindowText(window) == caption)
            return window;
    return nullptr;
}

std::vector<HWND> ChildWindows(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

std::wstring MessageBoxText(HWND messageBox) { return WindowText(GetDlgItem(messageBox, 0xFFFF)); }

std::wstring ControlText(HWND dialog, int controlId) { return WindowText(Control(dialog, controlId)); }

void SetControlText(HWND dialog, int controlId, const std::wstring &text) {
    // The system carries WM_SETTEXT's string into the other process, so a pointer valid only here
    // will do.
    Send(Control(dialog, controlId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::vector<std::wstring> ComboEntries(HWND dialog, int comboId) {
    HWND combo = Control(dialog, comboId);
    std::vector<std::wstring> entries;
    const LRESULT count = Send(combo, CB_GETCOUNT, 0, 0);
    // A failed count is -1, so the loop does not run and the list stays empty.
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = Send(combo, CB_GETLBTEXTLEN, i, 0);
        // At least one character, so that there is a buffer to point to even when the length is 0
        // or could not be had.
        std::wstring entry(length > 0 ? static_cast<size_t>(length) + 1 : 1, L'\0');
        // The W call: across processes the A call hands back UTF-16 anyway.
        const LRESULT copied = Send(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&entry[0]));
        entry.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
        // An entry that could not be read is added as an empty string, which keeps list positions
        // equal to combo box positions.
        entries.push_back(entry);
    }
    return entries;
}

// -1 when nothing is selected, and also when the message failed.
int ComboSelection(HWND dialog, int comboId) {
    return static_cast<int>(Send(Control(dialog, comboId), CB_GETCURSEL, 0, 0));
}

void SelectComboEntry(HWND dialog, int comboId, int position) {
    // CB_SETCURSEL changes the selection without a CBN_SELCHANGE to the dialog, unlike a choice
    // made by hand; position -1 clears the selection.
    Send(Control(dialog, comboId), CB_SETCURSEL, static_cast<WPARAM>(position), 0);
}

void TypeIntoCombo(HWND dialog, int comboId, const std::wstring &text) {
    // The typed text lives in the combo box's child window of class Edit, so the characters go
    // there.
    HWND field = FindWindowExW(Control(dialog, comboId), nullptr, L"Edit", nullptr);
    Send(field, EM_SETSEL, 0, -1);  // typing replaces what the field shows
    for (wchar_t c : text) Send(field, WM_CHAR, c, 1);
}

void ClickButton(HWND dialog, int buttonId) { Send(Control(dialog, buttonId), BM_CLICK, 0, 0); }

void PressKey(HWND dialog, int controlId, UINT virtualKey) {
    // The dialog manager goes by the real focus, so move it there first, as
    // the operator would; a combo box passes it on to its edit field.
    Send(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(dialog, controlId)), TRUE);
    GUITHREADINFO thread = {};
    // GetGUIThreadInfo fails unless the size is filled in first.
    thread.cbSize = sizeof thread;
    HWND target = Control(dialog, controlId);
    // Focus belongs to the thread that owns the dialog, so it is asked for there; without an
    // answer the key goes to the control itself.
    if (GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &thread) && thread.hwndFocus)
        target = thread.hwndFocus;
    PostKey(target, virtualKey);
}

void PostKey(HWND window, UINT virtualKey) {
    PostMessageW(window, WM_KEYDOWN, virtualKey, 1);
    // Bits 31 and 30 mark a release of a key that was down; the low 1 is the repeat count.
    PostMessageW(window, WM_KEYUP, virtualKey, 0xC0000001);
}

}  // namespace utilitytest
