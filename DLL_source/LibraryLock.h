// The lock that serialises the threads of one process inside the library.
// Readiness, the provider's state and every configuration sequence are used
// only while it is held, so that no thread frees the provider another is
// calling and no thread's sequence runs beside another's.
#pragma once

class LibraryLock {
public:
    LibraryLock();
    ~LibraryLock();
    LibraryLock(const LibraryLock &) = delete;
    LibraryLock &operator=(const LibraryLock &) = delete;
};
