// Why an operation answered -1: the thread's last error tells a busy bus
// (ERROR_BUSY) from a provider or driver that is not there (ERROR_NOT_READY),
// so that a caller can wait for the one and report the other.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "LibraryFixture.h"

namespace {

const DWORD kUntouched = 0xDEADu;  // a last error no failure here sets

// The machine-wide bus mutex, held by a thread of this test while it lives.
class BusTaken {
public:
    BusTaken() : m_taken(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_release(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        m_thread = std::thread([this] {
            HANDLE bus = CreateMutexW(nullptr, FALSE, L"Global\\Access_ISABUS.HTP.Method");
            WaitForSingleObject(bus, INFINITE);
            SetEvent(m_taken);
            WaitForSingleObject(m_release, INFINITE);
            ReleaseMutex(bus);
            CloseHandle(bus);
        });
        WaitForSingleObject(m_taken, 10000);
    }
    ~BusTaken() {
        SetEvent(m_release);
        m_thread.join();
        CloseHandle(m_taken);
        CloseHandle(m_release);
    }

private:
    HANDLE m_taken, m_release;
    std::thread m_thread;
};

struct Cause {
    const char *name;
    bool provider, driverOpen, busTaken;
    DWORD lastError;
};

TEST_F(LibraryTest, TheLastErrorSaysWhyAnOperationAnsweredMinusOne) {
    const Cause causes[] = {
        {"no provider", false, true, false, ERROR_NOT_READY},
        {"driver closed", true, false, false, ERROR_NOT_READY},
        {"bus held by another program", true, true, true, ERROR_BUSY},
    };
    for (const Cause &c : causes) {
        SCOPED_TRACE(c.name);
        Prepare(c.provider ? WithProvider : WithoutProvider);
        board->SetDriverOpen(c.driverOpen);
        if (c.busTaken) ASSERT_EQ(1, wdt->Library_Initial());
        {
            std::unique_ptr<BusTaken> bus(c.busTaken ? new BusTaken : nullptr);
            SetLastError(kUntouched);
            EXPECT_EQ(-1, wdt->Get_Counter());
            EXPECT_EQ(c.lastError, GetLastError());
            SetLastError(kUntouched);
            EXPECT_EQ(-1, wdt->Set_Counter(5));
            EXPECT_EQ(c.lastError, GetLastError());
            if (!c.busTaken) {
                SetLastError(kUntouched);
                EXPECT_EQ(0, wdt->Library_Initial());
                EXPECT_EQ(c.lastError, GetLastError());
            }
        }
        EXPECT_TRUE(Trace().empty()) << "a failing operation touches no port";
        TearDown();
    }
}

TEST_F(LibraryTest, AnArgumentOutOfRangeLeavesTheLastErrorAlone) {
    Prepare();
    ASSERT_EQ(1, wdt->Library_Initial());
    SetLastError(kUntouched);
    EXPECT_EQ(-2, wdt->Set_Counter(256));
    EXPECT_EQ(kUntouched, GetLastError()) << "-2 has one cause: the value";
}

}  // namespace
