// Who may change an object, judged from its owner and access list: the one
// rule by which the tool trusts its named objects and its record folder.
#pragma once

#include <windows.h>

namespace cli {

// True when `sid` is SYSTEM, the Administrators group, or `alsoTrusted`
// (may be null).
bool IsAdministratorsOrSystem(PSID sid, PSID alsoTrusted = nullptr);

// True when the owner is SYSTEM or Administrators (or `alsoTrusted`), there
// is an access list (a null one lets everyone in), and it allows nobody else
// anything beyond `readOnly`. Deny entries only take rights away, so they
// count for nothing either way; an allow entry of a kind this cannot read
// counts against trust. An entry for CREATOR OWNER lets nobody in: it is
// handed to whoever makes something inside, and the rest of the list lets
// only SYSTEM and administrators make anything (Windows' own folders have one).
bool OnlyAdministratorsMayChange(PSID owner, PACL dacl, ACCESS_MASK readOnly, PSID alsoTrusted = nullptr);

// For an object above one the tool trusts: true when the owner is SYSTEM or
// Administrators (or `alsoTrusted`) and nobody else may delete or rename it
// or what it holds, or change its access list or owner. Others may still
// make new entries in it, which swaps nothing. Entries that only pass to
// what is made inside later count for nothing: what is there holds its own.
bool OnlyAdministratorsMayRemove(PSID owner, PACL dacl, PSID alsoTrusted = nullptr);

}  // namespace cli
