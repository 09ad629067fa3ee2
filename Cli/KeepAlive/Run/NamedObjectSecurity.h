// Access to the keep-alive's named objects: SYSTEM, administrators and the
// account that started it. Anyone else could otherwise stop the keep-alive,
// and the board would reset; and a keep-alive running as SYSTEM would get a
// default that lets even administrators only wait on its objects, not stop it.
#pragma once

struct _SECURITY_ATTRIBUTES;

namespace cli {

class NamedObjectSecurity {
public:
    NamedObjectSecurity();
    ~NamedObjectSecurity();
    NamedObjectSecurity(const NamedObjectSecurity &) = delete;
    NamedObjectSecurity &operator=(const NamedObjectSecurity &) = delete;

    // Null when the descriptor could not be built: the system's default applies.
    _SECURITY_ATTRIBUTES *Attributes();

private:
    void *m_descriptor;
    _SECURITY_ATTRIBUTES *m_attributes;
};

}  // namespace cli
