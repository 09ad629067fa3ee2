// A Windows handle closed on every way out: kernel objects, and the service
// manager's handles with their own closer.
#pragma once

#include <windows.h>

namespace cli {

inline void CloseKernelHandle(HANDLE handle) { CloseHandle(handle); }
inline void CloseServiceManagerHandle(SC_HANDLE handle) { CloseServiceHandle(handle); }

template <typename Handle, void (*Close)(Handle)>
class UniqueHandle {
public:
    explicit UniqueHandle(Handle handle = nullptr) : m_handle(handle) {}
    ~UniqueHandle() {
        if (Valid()) Close(m_handle);
    }
    UniqueHandle(const UniqueHandle &) = delete;
    UniqueHandle &operator=(const UniqueHandle &) = delete;

    Handle Get() const { return m_handle; }
    // Closes the one held, then holds `handle`.
    void Reset(Handle handle = nullptr) {
        if (Valid()) Close(m_handle);
        m_handle = handle;
    }
    // Null and INVALID_HANDLE_VALUE both mean none: CreateFile answers the one, most calls the other.
    bool Valid() const { return m_handle && reinterpret_cast<void *>(m_handle) != INVALID_HANDLE_VALUE; }

private:
    Handle m_handle;
};

using Handle = UniqueHandle<HANDLE, CloseKernelHandle>;
using ServiceHandle = UniqueHandle<SC_HANDLE, CloseServiceManagerHandle>;

}  // namespace cli
