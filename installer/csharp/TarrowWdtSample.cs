// A C# program on the watchdog: arm it for 60 s, feed it a few times, then
// disable it before a planned exit. Build: csc TarrowWdtSample.cs TarrowWdt.cs
// (or mcs), as x64 or x86 to match the Tarrow_WDT.dll beside the program.
using System;
using System.Threading;
using Tarrow.Watchdog;

static class TarrowWdtSample
{
    static int Main()
    {
        int major, minor;
        TarrowWdt.WDT_Get_DLL_Version(out major, out minor);
        Console.WriteLine("Tarrow_WDT.dll {0}.{1}", major, minor);

        if (TarrowWdt.WDT_Library_Initial() != 1)
        {
            Console.Error.WriteLine("port-I/O provider not available");
            return 1;
        }
        try
        {
            if (TarrowWdt.WDT_Set_Count_Mode(0) != TarrowWdt.WDT_SUCCESS ||   // seconds
                TarrowWdt.WDT_Set_Counter(60) != TarrowWdt.WDT_SUCCESS ||     // reset after 60 s ...
                TarrowWdt.WDT_Set_Active(1) != TarrowWdt.WDT_SUCCESS)
            {
                Console.Error.WriteLine("the watchdog could not be armed");
                return 1;
            }
            for (int round = 0; round < 3; ++round)
            {
                Thread.Sleep(1000);
                TarrowWdt.WDT_Set_Counter(60);                              // ... unless fed in time
                Console.WriteLine("counter {0}, status {1}", TarrowWdt.WDT_Get_Counter(),
                                  TarrowWdt.WDT_Get_Status());
            }
            TarrowWdt.WDT_Set_Counter(0);                                   // disable before a planned exit
            return 0;
        }
        finally
        {
            TarrowWdt.WDT_Library_Release();
        }
    }
}
