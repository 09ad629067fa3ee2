/*
 * Takes the wording of a finished change from the terms functions; CommandKind::Clear is called
 * Operation::ClearStatus there, and a kind without a case of its own falls to the default.
 */
#include "Cli/CommandLine/ChangeMessages.h"

#include "OperationWords.h"

namespace cli {

std::string SuccessMessage(CommandKind kind) {
    using terms::Operation;
    switch (kind) {
    case CommandKind::SetActive: return terms::SuccessText(Operation::SetActive);
    case CommandKind::SetMode: return terms::SuccessText(Operation::SetMode);
    case CommandKind::SetCounter: return terms::SuccessText(Operation::SetCounter);
    case CommandKind::Trigger: return terms::SuccessText(Operation::Trigger);
    case CommandKind::Clear: return terms::SuccessText(Operation::ClearStatus);
    default: return std::string();
    }
}

}  // namespace cli
