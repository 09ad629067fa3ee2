// Machine-wide lock around one configuration sequence. Hardware tools that
// touch the configuration ports share this mutex, so that one program's
// index write never lands between another program's index and data writes.
#pragma once

class IsaBusLock {
public:
    IsaBusLock();  // waits up to one second
    ~IsaBusLock();
    IsaBusLock(const IsaBusLock &) = delete;
    IsaBusLock &operator=(const IsaBusLock &) = delete;

    // False when another program kept the bus for the whole wait: the
    // sequence must then leave the ports alone.
    bool Held() const { return m_owned != nullptr; }

private:
    void *m_owned;  // the mutex while held, null when the wait gave up
};

// Closes the process's handle to the bus mutex; for the library's unload.
void CloseBusMutex();
