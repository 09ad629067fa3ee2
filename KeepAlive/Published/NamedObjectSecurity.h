// Access to the keep-alive's named objects. Only SYSTEM and administrators
// may stop, wait on or write them; everyone may read the record, so that
// `status` works without rights. And what tells an object of a real
// keep-alive from one that another program made first under the same name.
#pragma once

struct _SECURITY_ATTRIBUTES;

namespace cli {

class NamedObjectSecurity {
public:
    enum Kind {
        Control,  // the mutex and the stop event
        Record,   // the shared record: readable by everyone
    };
    explicit NamedObjectSecurity(Kind kind);
    ~NamedObjectSecurity();
    NamedObjectSecurity(const NamedObjectSecurity &) = delete;
    NamedObjectSecurity &operator=(const NamedObjectSecurity &) = delete;

    // Null when the descriptor could not be built: the system's default applies.
    _SECURITY_ATTRIBUTES *Attributes();

private:
    void *m_descriptor;
    _SECURITY_ATTRIBUTES *m_attributes;
};

// True when only SYSTEM and administrators own and may change the object:
// what a keep-alive running with administrator rights made. An object that
// another program made first fails, however it is named.
bool MadeByAdministrators(void *object);

}  // namespace cli
