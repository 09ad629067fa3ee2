#include "ToolBase/System/AdministratorsOnly.h"

namespace cli {

bool IsAdministratorsOrSystem(PSID sid, PSID alsoTrusted) {
    if (!sid || !IsValidSid(sid)) return false;
    return IsWellKnownSid(sid, WinLocalSystemSid) || IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
           (alsoTrusted && IsValidSid(alsoTrusted) && EqualSid(sid, alsoTrusted));
}

bool OnlyAdministratorsMayChange(PSID owner, PACL dacl, ACCESS_MASK readOnly, PSID alsoTrusted) {
    if (!IsAdministratorsOrSystem(owner, alsoTrusted) || dacl == nullptr) return false;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void *entry = nullptr;
        if (!GetAce(dacl, i, &entry)) return false;
        const ACE_HEADER *header = static_cast<const ACE_HEADER *>(entry);
        switch (header->AceType) {
        case ACCESS_ALLOWED_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {  // the same layout: mask, then the SID
            ACCESS_ALLOWED_ACE *allowed = static_cast<ACCESS_ALLOWED_ACE *>(entry);
            if ((allowed->Mask & ~readOnly) != 0 && !IsAdministratorsOrSystem(&allowed->SidStart, alsoTrusted) &&
                !IsWellKnownSid(&allowed->SidStart, WinCreatorOwnerSid))
                return false;
            break;
        }
        case ACCESS_ALLOWED_COMPOUND_ACE_TYPE:
        case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
            // Allows someone: whoever it is, only reading is fine.
            if ((reinterpret_cast<ACCESS_ALLOWED_ACE *>(entry)->Mask & ~readOnly) != 0) return false;
            break;
        default:
            break;  // deny, audit and label entries grant nothing
        }
    }
    return true;
}

}  // namespace cli
