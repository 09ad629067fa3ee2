// A dialog's message map: a table of rows, each naming a window message (or
// a button's click) and the handler it goes to, in the order they are listed.
// The row builders below unpack the message's parameters for the handler's
// own signature, so handlers read like ordinary member functions.
#pragma once

#include <windows.h>

#include <stddef.h>

template <class Dialog>
struct MessageMapEntry {
    UINT message;
    UINT controlId;  // WM_COMMAND rows: the button whose click this is; 0 otherwise
    LRESULT (*call)(Dialog &dialog, WPARAM wParam, LPARAM lParam);
};

template <class Dialog>
struct MessageMap {
    typedef MessageMapEntry<Dialog> Entry;

    // A message whose handler takes nothing and returns nothing (WM_DESTROY, WM_PAINT).
    template <UINT Message, void (Dialog::*Handler)()>
    static constexpr Entry On() { return {Message, 0, &CallPlain<Handler>}; }

    template <void (Dialog::*Handler)(UINT_PTR)>
    static constexpr Entry OnTimer() { return {WM_TIMER, 0, &CallTimer<Handler>}; }

    template <void (Dialog::*Handler)(UINT, LPARAM)>
    static constexpr Entry OnSysCommand() { return {WM_SYSCOMMAND, 0, &CallSysCommand<Handler>}; }

    template <HCURSOR (Dialog::*Handler)()>
    static constexpr Entry OnQueryDragIcon() { return {WM_QUERYDRAGICON, 0, &CallQueryDragIcon<Handler>}; }

    template <UINT ControlId, void (Dialog::*Handler)()>
    static constexpr Entry OnClicked() { return {WM_COMMAND, ControlId, &CallPlain<Handler>}; }

private:
    template <void (Dialog::*Handler)()>
    static LRESULT CallPlain(Dialog &dialog, WPARAM, LPARAM) {
        (dialog.*Handler)();
        return 0;
    }
    template <void (Dialog::*Handler)(UINT_PTR)>
    static LRESULT CallTimer(Dialog &dialog, WPARAM timerId, LPARAM) {
        (dialog.*Handler)(timerId);
        return 0;
    }
    template <void (Dialog::*Handler)(UINT, LPARAM)>
    static LRESULT CallSysCommand(Dialog &dialog, WPARAM command, LPARAM position) {
        (dialog.*Handler)(static_cast<UINT>(command), position);
        return 0;
    }
    template <HCURSOR (Dialog::*Handler)()>
    static LRESULT CallQueryDragIcon(Dialog &dialog, WPARAM, LPARAM) {
        return reinterpret_cast<LRESULT>((dialog.*Handler)());
    }
};

// Runs the first row that matches the message; false when none does, so the
// message gets default handling. WM_COMMAND rows match clicks of their button only.
template <class Dialog, size_t Rows>
bool DispatchMessageMap(const MessageMapEntry<Dialog> (&map)[Rows], Dialog &dialog, UINT message,
                        WPARAM wParam, LPARAM lParam, LRESULT &result) {
    for (const MessageMapEntry<Dialog> &entry : map) {
        if (entry.message != message) continue;
        if (message == WM_COMMAND && (HIWORD(wParam) != BN_CLICKED || LOWORD(wParam) != entry.controlId))
            continue;
        result = entry.call(dialog, wParam, lParam);
        return true;
    }
    return false;
}
