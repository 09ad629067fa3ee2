#include "ButtonMessages.h"

#include "Tarrow_WDT.h"

bool IsSuccess(int result) { return result == WDT_SUCCESS; }

std::wstring ButtonMessage(ButtonAction action, int result) {
    // Only the dialog says "Failed!!!": the tool explains the result instead
    // and exits with a status for it.
    const std::string text = IsSuccess(result) ? terms::SuccessText(action)
                                               : std::string(terms::OperationName(action)) + " Failed!!!";
    return std::wstring(text.begin(), text.end());
}
