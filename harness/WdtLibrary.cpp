/*
 * Loads the watchdog DLL and looks up its exports by name, throwing an error that names the first
 * one it lacks. Once the constructor has returned, every function pointer is set and stays valid
 * until the destructor unloads the DLL.
 */
#include "WdtLibrary.h"

#include <stdexcept>

namespace testsupport {

namespace {

// The member's own type decides the cast, so nothing checks it against the export's real
// signature; the declarations in the header must match the DLL.
template <typename Entry>
void Bind(HMODULE module, const char *name, Entry &entry) {
    entry = reinterpret_cast<Entry>(reinterpret_cast<void *>(GetProcAddress(module, name)));
    if (!entry) throw std::runtime_error(std::string("Tarrow_WDT.dll lacks ") + name);
}

}  // namespace

WdtLibrary::WdtLibrary(const std::wstring &path) {
    module = LoadLibraryW(path.c_str());
    if (!module) throw std::runtime_error("cannot load Tarrow_WDT.dll");
    Bind(module, "WDT_Library_Initial", Library_Initial);
    Bind(module, "WDT_Library_Release", Library_Release);
    Bind(module, "WDT_Get_DLL_Version", Get_DLL_Version);
    Bind(module, "WDT_Get_Active", Get_Active);
    Bind(module, "WDT_Set_Active", Set_Active);
    Bind(module, "WDT_Get_Count_Mode", Get_Count_Mode);
    Bind(module, "WDT_Set_Count_Mode", Set_Count_Mode);
    Bind(module, "WDT_Get_Counter", Get_Counter);
    Bind(module, "WDT_Set_Counter", Set_Counter);
    Bind(module, "WDT_Set_Trigger", Set_Trigger);
    Bind(module, "WDT_Get_Status", Get_Status);
    Bind(module, "WDT_Set_Status_Clear", Set_Status_Clear);
}

WdtLibrary::~WdtLibrary() {
    if (module) FreeLibrary(module);
}

}  // namespace testsupport
