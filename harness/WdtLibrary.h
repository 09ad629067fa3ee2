// The real Tarrow_WDT.dll loaded by absolute path, with its twelve exports
// bound by name, as a client program would bind them.
#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

struct WdtLibrary {
    typedef int(__cdecl *Operation)(void);
    typedef int(__cdecl *Setter)(int);
    typedef void(__cdecl *VersionQuery)(int *, int *);

    explicit WdtLibrary(const std::wstring &path);
    ~WdtLibrary();
    WdtLibrary(const WdtLibrary &) = delete;
    WdtLibrary &operator=(const WdtLibrary &) = delete;

    HMODULE module = nullptr;
    Operation Library_Initial = nullptr;
    Operation Library_Release = nullptr;
    VersionQuery Get_DLL_Version = nullptr;
    Operation Get_Active = nullptr;
    Setter Set_Active = nullptr;
    Operation Get_Count_Mode = nullptr;
    Setter Set_Count_Mode = nullptr;
    Operation Get_Counter = nullptr;
    Setter Set_Counter = nullptr;
    Operation Set_Trigger = nullptr;
    Operation Get_Status = nullptr;
    Operation Set_Status_Clear = nullptr;
};

}  // namespace testsupport
