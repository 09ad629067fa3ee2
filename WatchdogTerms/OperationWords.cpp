/*
 * Turns an operation into its name, and that name into the success line.
 */
#include "OperationWords.h"

namespace terms {

const char *OperationName(Operation operation) {
    switch (operation) {
    case Operation::SetActive: return "Set Active";
    case Operation::SetMode: return "Set Mode";
    case Operation::SetCounter: return "Set Counter";
    case Operation::ClearStatus: return "Clear Status";
    case Operation::Trigger: return "Trigger";
    }
    // Reached only by a value outside the enumeration; SuccessText then yields " Success." with
    // its leading space.
    return "";
}

std::string SuccessText(Operation operation) { return std::string(OperationName(operation)) + " Success."; }

}  // namespace terms
