#include "ToolBase/System/AdministratorsOnly.h"

namespace cli {

bool IsAdministratorsOrSystem(PSID sid, PSID alsoTrusted) {
    if (!sid || !IsValidSid(sid)) return false;
    return IsWellKnownSid(sid, WinLocalSystemSid) || IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
           (alsoTrusted && IsValidSid(alsoTrusted) && EqualSid(sid, alsoTrusted));
}

namespace {

// True when no allow entry gives anyone but SYSTEM, administrators,
// `alsoTrusted` or CREATOR OWNER any of `rights`. Deny entries only take
// rights away, so they count for nothing either way; an allow entry of a
// kind this cannot read counts against trust. `now`: entries that only pass
// to what is made inside later count for nothing.
bool OthersGetNone(PACL dacl, ACCESS_MASK rights, PSID alsoTrusted, bool now) {
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void *entry = nullptr;
        if (!GetAce(dacl, i, &entry)) return false;
        const ACE_HEADER *header = static_cast<const ACE_HEADER *>(entry);
        if (now && (header->AceFlags & INHERIT_ONLY_ACE)) continue;
        switch (header->AceType) {
        case ACCESS_ALLOWED_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {  // the same layout: mask, then the SID
            ACCESS_ALLOWED_ACE *allowed = static_cast<ACCESS_ALLOWED_ACE *>(entry);
            if ((allowed->Mask & rights) != 0 && !IsAdministratorsOrSystem(&allowed->SidStart, alsoTrusted) &&
                !IsWellKnownSid(&allowed->SidStart, WinCreatorOwnerSid))
                return false;
            break;
        }
        case ACCESS_ALLOWED_COMPOUND_ACE_TYPE:
        case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
            // Allows someone: whoever it is, none of `rights` is fine.
            if ((reinterpret_cast<ACCESS_ALLOWED_ACE *>(entry)->Mask & rights) != 0) return false;
            break;
        default:
            break;  // deny, audit and label entries grant nothing
        }
    }
    return true;
}

}  // namespace

bool OnlyAdministratorsMayChange(PSID owner, PACL dacl, ACCESS_MASK readOnly, PSID alsoTrusted) {
    return IsAdministratorsOrSystem(owner, alsoTrusted) && dacl != nullptr &&
           OthersGetNone(dacl, ~readOnly, alsoTrusted, false);
}

bool OnlyAdministratorsMayRemove(PSID owner, PACL dacl, PSID alsoTrusted) {
    // DELETE renames or removes the object; FILE_DELETE_CHILD (0x40, a
    // folder's right) what it holds; the rest lets whoever has it grant those.
    const ACCESS_MASK removes = DELETE | 0x40 | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;
    return IsAdministratorsOrSystem(owner, alsoTrusted) && dacl != nullptr &&
           OthersGetNone(dacl, removes, alsoTrusted, true);
}

}  // namespace cli
