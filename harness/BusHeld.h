// The ISA bus mutex the library waits on, held by a thread of the test for
// a while, as another program holding the bus does.
#pragma once

#include <windows.h>

#include <thread>

namespace testsupport {

class BusHeld {
public:
    // Returns once the bus is taken; it is let go after `holdMs`.
    explicit BusHeld(DWORD holdMs) : m_taken(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        m_thread = std::thread([this, holdMs] {
            // The program's library made the mutex already: take it by waiting.
            HANDLE bus = CreateMutexW(nullptr, FALSE, L"Global\\Access_ISABUS.HTP.Method");
            WaitForSingleObject(bus, INFINITE);
            SetEvent(m_taken);
            Sleep(holdMs);
            ReleaseMutex(bus);
            CloseHandle(bus);
        });
        WaitForSingleObject(m_taken, 10000);
    }
    // Waits for the bus to be let go.
    ~BusHeld() {
        m_thread.join();
        CloseHandle(m_taken);
    }
    BusHeld(const BusHeld &) = delete;
    BusHeld &operator=(const BusHeld &) = delete;

private:
    HANDLE m_taken;
    std::thread m_thread;
};

}  // namespace testsupport
