// A second process on the simulated board, for the concurrency tests.
//   wdt_hammer lib LIBRARY COUNT START_EVENT  COUNT operations once START_EVENT is set
//   wdt_hammer one LIBRARY READY_EVENT        one Get_Counter after setting READY_EVENT
//   wdt_hammer open PROVIDER                  raw unlock keys without the bus lock, then exit
#include <windows.h>

#include <stdlib.h>

#include "ChipModel.h"
#include "WdtLibrary.h"

namespace {

int HammerLibrary(const wchar_t *library, int count, const wchar_t *startEvent) {
    testsupport::WdtLibrary wdt(library);
    if (wdt.Library_Initial() != 1) return 10;
    HANDLE start = OpenEventW(SYNCHRONIZE, FALSE, startEvent);
    if (!start || WaitForSingleObject(start, 30000) != WAIT_OBJECT_0) return 11;
    for (int i = 0; i < count; ++i) {
        int result = 0;
        switch (i % 5) {
        case 0: result = wdt.Set_Counter(i % 256) == 1 ? 0 : -1; break;
        case 1: result = wdt.Get_Counter(); break;
        case 2: result = wdt.Set_Count_Mode(0) == 1 ? 0 : -1; break;
        case 3: result = wdt.Get_Active(); break;
        case 4: result = wdt.Set_Status_Clear() == 1 ? 0 : -1; break;
        }
        if (result < 0) return 12;
    }
    wdt.Library_Release();
    return 0;
}

int OneRead(const wchar_t *library, const wchar_t *readyEvent) {
    testsupport::WdtLibrary wdt(library);
    if (wdt.Library_Initial() != 1) return 250;
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, readyEvent);
    if (!ready || !SetEvent(ready)) return 251;
    return wdt.Get_Counter();
}

int OpenRaw(const wchar_t *provider) {
    HMODULE module = LoadLibraryW(provider);
    if (!module) return 1;
    typedef void(WINAPI * Out32Entry)(short, short);
    Out32Entry out = reinterpret_cast<Out32Entry>(reinterpret_cast<void *>(GetProcAddress(module, "Out32")));
    if (!out) return 2;
    out(chip::kIndexPort, chip::kUnlockKey);
    out(chip::kIndexPort, chip::kUnlockKey);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t **argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"lib" && argc == 5) return HammerLibrary(argv[2], _wtoi(argv[3]), argv[4]);
    if (mode == L"one" && argc == 4) return OneRead(argv[2], argv[3]);
    if (mode == L"open" && argc == 3) return OpenRaw(argv[2]);
    return 100;
}
