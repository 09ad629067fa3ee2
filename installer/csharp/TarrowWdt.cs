// P/Invoke binding of Tarrow_WDT.dll for C# programs: the twelve functions of
// Tarrow_WDT.h under their own names, and its result codes. Add this file to
// the project; Tarrow_WDT.dll of the process's width (x64 from the program
// folder, x86 from lib\x86) and the vendor's provider go beside the .exe.
using System.Runtime.InteropServices;

namespace Tarrow.Watchdog
{
    public static class TarrowWdt
    {
        const string Library = "Tarrow_WDT.dll";

        // Result codes. Get functions return a bit (0 or 1) or the counter (0 to 255).
        public const int WDT_SUCCESS = 1;              // a set operation completed
        public const int WDT_ERROR_NOT_READY = -1;     // provider missing, its driver not open, or the bus busy
        public const int WDT_ERROR_OUT_OF_RANGE = -2;  // argument of a set operation out of range

        // Lifetime. Initial: 1 ready, 0 provider not available. Release:
        // non-zero when a loaded provider was unloaded, 0 when none was loaded.
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int WDT_Library_Initial();

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int WDT_Library_Release();

        // 1 and 0 for version 1.0; needs no provider.
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern void WDT_Get_DLL_Version(out int major, out int minor);

        // Register operations; each returns WDT_ERROR_NOT_READY when the
        // provider cannot be made ready, checked before the argument.
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int WDT_Get_Active();               // 1 active, 0 inactive

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int WDT_Set_Active(int active);     // 0 or 1

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int WDT_Get_Count_Mode();           // 0 seconds, 1 minutes

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int WDT_Set_Count_Mode(int mode);   // 0 or 1

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int WDT_Get_Counter();              // 0 to 255, 0 = disabled

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int WDT_Set_Counter(int counter);   // 0 to 255, 0 disables

        // Forces a time-out at once: resets a real board.
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int WDT_Set_Trigger();

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int WDT_Get_Status();               // 1 timed out, 0 running

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int WDT_Set_Status_Clear();
    }
}
