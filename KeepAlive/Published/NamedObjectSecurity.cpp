#include "KeepAlive/Published/NamedObjectSecurity.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include "ToolBase/System/AdministratorRights.h"
#include "ToolBase/System/AdministratorsOnly.h"

namespace cli {

namespace {

// Owned by the Administrators group when this process may say so (an
// elevated administrator or SYSTEM), which is what others check.
const wchar_t *Descriptor(NamedObjectSecurity::Kind kind, bool administrators) {
    if (kind == NamedObjectSecurity::Record)
        return administrators ? L"O:BAD:(A;;GA;;;SY)(A;;GA;;;BA)(A;;GR;;;WD)" : L"D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;GR;;;WD)";
    return administrators ? L"O:BAD:(A;;GA;;;SY)(A;;GA;;;BA)" : L"D:(A;;GA;;;SY)(A;;GA;;;BA)";
}

// Rights that only read or wait: anything beyond them changes the object.
const ACCESS_MASK kReadOnly = READ_CONTROL | SYNCHRONIZE | GENERIC_READ | FILE_MAP_READ |
                              MUTANT_QUERY_STATE;  // the same bit as an event's query state

}  // namespace

NamedObjectSecurity::NamedObjectSecurity(Kind kind) : m_descriptor(nullptr), m_attributes(nullptr) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(Descriptor(kind, RunsAsAdministrator()), SDDL_REVISION_1,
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

bool MadeByAdministrators(void *object) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                        nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    const bool trusted = OnlyAdministratorsMayChange(owner, dacl, kReadOnly);
    LocalFree(descriptor);
    return trusted;
}

}  // namespace cli
