/*
 * Builds a security descriptor that grants full access to SYSTEM, the administrators group and the
 * account running this process, and wraps it in the attributes the Windows create calls take. The
 * constructor does all the work, and the descriptor and its wrapper live exactly as long as the
 * object, so the pointer from Attributes() must not outlive it. When the descriptor cannot be
 * built, both members stay null and the destructor has nothing to free.
 */
#include "KeepAlive/Run/NamedObjectSecurity.h"

#include <windows.h>

#include <sddl.h>

#include <string>
#include <vector>

namespace cli {

namespace {

// String form of the account that runs this process, empty on failure.
std::wstring CurrentUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::wstring();
    DWORD size = 0;
    // This call only asks for the size, which the second call needs. The SID lies inside the
    // buffer, so it is turned into text while the buffer still exists.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size ? size : 1);
    std::wstring result;
    if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        const TOKEN_USER *user = reinterpret_cast<const TOKEN_USER *>(buffer.data());
        LPWSTR text = nullptr;
        if (ConvertSidToStringSidW(user->User.Sid, &text)) {
            result = text;
            LocalFree(text);
        }
    }
    CloseHandle(token);
    return result;
}

}  // namespace

NamedObjectSecurity::NamedObjectSecurity() : m_descriptor(nullptr), m_attributes(nullptr) {
    std::wstring sddl = L"D:(A;;GA;;;SY)(A;;GA;;;BA)";
    const std::wstring user = CurrentUserSid();
    // Without a SID the list still names SYSTEM and administrators, so a failed lookup narrows
    // access.
    if (!user.empty()) sddl += L"(A;;GA;;;" + user + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return;
    m_descriptor = descriptor;
    m_attributes = new SECURITY_ATTRIBUTES();
    m_attributes->nLength = sizeof(SECURITY_ATTRIBUTES);
    m_attributes->lpSecurityDescriptor = descriptor;
    m_attributes->bInheritHandle = FALSE;
}

NamedObjectSecurity::~NamedObjectSecurity() {
    delete m_attributes;
    if (m_descriptor) LocalFree(m_descriptor);
}

_SECURITY_ATTRIBUTES *NamedObjectSecurity::Attributes() { return m_attributes; }

}  // namespace cli
