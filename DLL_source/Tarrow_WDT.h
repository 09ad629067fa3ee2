/*
 * Tarrow_WDT: hardware watchdog of logical device 8 of the board's
 * configuration chip (index port 0x2E, data port 0x2F).
 *
 * Every function uses the C calling convention (__cdecl) and is exported
 * under its plain name. Port access goes through the port-I/O provider
 * ("inpout32.dll" for 32-bit programs, "inpoutx64.dll" for 64-bit ones),
 * which the library loads from the program's folder, its own folder or the
 * system directory. It may be called from any thread; the calls of one
 * process run one at a time. Several programs may use it at once: each
 * register operation holds the machine-wide ISA-bus mutex, waits for it at
 * most one second, and touches no port when it stays taken.
 *
 * Why a function failed: after WDT_ERROR_NOT_READY, or 0 from
 * WDT_Library_Initial, GetLastError() is ERROR_BUSY (170) when another
 * program held the bus for the whole second, and ERROR_NOT_READY (21) when
 * the provider or its driver is not available. After success it means nothing.
 */
#ifndef TARROW_WDT_H
#define TARROW_WDT_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(TARROW_WDT_BUILDING)
#define WDT_API
#else
#define WDT_API __declspec(dllimport)
#endif

/* Result codes. Get operations return a bit (0 or 1) or the counter (0..255). */
#define WDT_SUCCESS             1  /* a set operation completed */
#define WDT_ERROR_NOT_READY    (-1) /* provider missing, its driver not open, or the bus busy */
#define WDT_ERROR_OUT_OF_RANGE (-2) /* argument of a set operation out of range */

/* Lifetime. Initial: 1 ready, 0 provider not available. Release: non-zero
 * when a loaded provider was unloaded, 0 when none was loaded. */
WDT_API int __cdecl WDT_Library_Initial(void);
WDT_API int __cdecl WDT_Library_Release(void);
/* Stores 1 and 0 (version 1.0); stores nothing when either pointer is NULL. */
WDT_API void __cdecl WDT_Get_DLL_Version(int *major, int *minor);

/* Register operations; each returns WDT_ERROR_NOT_READY when the provider
 * cannot be made ready, checked before the argument. */
WDT_API int __cdecl WDT_Get_Active(void);          /* 1 active, 0 inactive */
WDT_API int __cdecl WDT_Set_Active(int active);    /* 0 or 1 */
WDT_API int __cdecl WDT_Get_Count_Mode(void);      /* 0 seconds, 1 minutes */
WDT_API int __cdecl WDT_Set_Count_Mode(int mode);  /* 0 or 1 */
WDT_API int __cdecl WDT_Get_Counter(void);         /* 0..255, 0 = disabled */
WDT_API int __cdecl WDT_Set_Counter(int counter);  /* 0..255, 0 disables */
WDT_API int __cdecl WDT_Set_Trigger(void);         /* forces a time-out: resets the board */
WDT_API int __cdecl WDT_Get_Status(void);          /* 1 timed out, 0 running */
WDT_API int __cdecl WDT_Set_Status_Clear(void);

#ifdef __cplusplus
}
#endif

#endif /* TARROW_WDT_H */
