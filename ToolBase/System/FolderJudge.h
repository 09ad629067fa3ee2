// Whether users other than administrators can change a folder, and with it
// what the tool reads or writes there, or the programs it starts from there.
// A folder is trusted as the tool's named objects are: it is no link to
// another place, it is owned by SYSTEM, Administrators or the owner of the
// system's files (TrustedInstaller), and nobody else may change it. Nor may
// anyone else swap it for a folder of their own: no folder above it, up to
// the volume's root, is a link or lets them delete or rename it or what it
// holds, though they may make new entries there (as in C:\).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ToolBase/Texts/FolderTrust.h"

namespace cli {

// `folder` with or without its trailing backslash.
FolderTrust JudgeFolder(const std::wstring &folder);
// The same; `culprit` names the folder found wanting, `folder` itself or
// one above it (empty when trusted or missing).
FolderTrust JudgeFolder(const std::wstring &folder, std::wstring &culprit);

// For a folder that may not be there yet: the folder itself, or else the
// nearest one above it that is there, since whoever may change that one may
// make the missing one first. `judged` says which folder was judged.
FolderTrust JudgeFolderOrWhereItWouldBeMade(const std::wstring &folder, std::wstring &judged);
// The same, `culprit` as for JudgeFolder.
FolderTrust JudgeFolderOrWhereItWouldBeMade(const std::wstring &folder, std::wstring &judged, std::wstring &culprit);

// The folder that holds `path`, in full: "C:\app" for both "C:\app\ka.log"
// and "C:\app\x\..\ka.log", "C:\" for "C:\ka.log"; empty when `path` names
// no file.
std::wstring FolderHolding(const std::wstring &path);
// `path` in full, from the current folder, without ".."; empty when it cannot be told.
std::wstring FullPath(const std::wstring &path);

// The judgement on the owner and access list alone. `systemFilesOwner`, the
// owner of the Windows folder (TrustedInstaller on Windows), is trusted like
// SYSTEM; null when unknown.
bool FolderSecurityTrusted(PSECURITY_DESCRIPTOR descriptor, PSID systemFilesOwner);
// The same for a folder above it: nobody else may remove or rename it or
// what it holds (OnlyAdministratorsMayRemove).
bool FolderAboveSecurityTrusted(PSECURITY_DESCRIPTOR descriptor, PSID systemFilesOwner);
// `chain`: a folder's descriptor, then each folder's above it up to the
// root. The index of the first one found wanting; chain.size() when none.
size_t FirstFolderUsersCanChange(const std::vector<PSECURITY_DESCRIPTOR> &chain, PSID systemFilesOwner);

}  // namespace cli
