#include "ButtonMessages.h"

bool IsSuccess(int result) { return result == 1; }

std::wstring ButtonMessage(ButtonAction action, int result) {
    const bool success = IsSuccess(result);
    switch (action) {
    case ButtonAction::SetActive:
        return success ? L"Set Active Success." : L"Set Active Failed!!!";
    case ButtonAction::SetMode:
        return success ? L"Set Mode Success." : L"Set Mode Failed!!!";
    case ButtonAction::SetCounter:
        return success ? L"Set Counter Success." : L"Set Counter Failed!!!";
    case ButtonAction::ClearStatus:
        return success ? L"Clear Status Success." : L"Clear Status Failed!!!";
    case ButtonAction::Trigger:
        return success ? L"Trigger Success." : L"Trigger Failed!!!";
    }
    return std::wstring();
}
