// Machine-wide lock around one configuration sequence. Hardware tools that
// touch the configuration ports share this mutex, so that one program's
// index write never lands between another program's index and data writes.
#pragma once

class IsaBusLock {
public:
    IsaBusLock();
    ~IsaBusLock();
    IsaBusLock(const IsaBusLock &) = delete;
    IsaBusLock &operator=(const IsaBusLock &) = delete;

private:
    void *m_owned;  // the mutex while held, null when the wait gave up
};
