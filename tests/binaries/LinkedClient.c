/* A C program linked against Tarrow_WDT at load time that binds all twelve
 * functions by name, as the utility does. Built in both widths and never
 * run: the client checks read its import table, and building it as C shows
 * that the public header and the import library serve C callers. */
#include <stdio.h>

#include "Tarrow_WDT.h"

typedef void (*EntryPoint)(void);

int main(void) {
    /* Taking each address binds the name at load time; volatile keeps the
     * compiler from folding the known-non-null addresses away. */
    volatile EntryPoint entries[] = {
        (EntryPoint)WDT_Get_Active,      (EntryPoint)WDT_Get_Count_Mode,
        (EntryPoint)WDT_Get_Counter,     (EntryPoint)WDT_Get_DLL_Version,
        (EntryPoint)WDT_Get_Status,      (EntryPoint)WDT_Library_Initial,
        (EntryPoint)WDT_Library_Release, (EntryPoint)WDT_Set_Active,
        (EntryPoint)WDT_Set_Count_Mode,  (EntryPoint)WDT_Set_Counter,
        (EntryPoint)WDT_Set_Status_Clear, (EntryPoint)WDT_Set_Trigger,
    };
    unsigned bound = 0;
    for (size_t i = 0; i < sizeof entries / sizeof entries[0]; ++i)
        if (entries[i]) ++bound;
    printf("%u entry points of Tarrow_WDT bound\n", bound);
    return bound == sizeof entries / sizeof entries[0] ? 0 : 1;
}
