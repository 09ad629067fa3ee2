#!/usr/bin/python3
"""Shows that check_csharp_binding.py catches broken bindings: the real one
must pass, then copies with one fault each must draw the matching complaint.

usage: csharp_checker_detects_faults.py (the arguments of check_csharp_binding.py)
"""

import contextlib
import io
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "harness"))
import check_csharp_binding as binding_checker  # noqa: E402
from complaints import expect_complaints  # noqa: E402

TRIGGER = """        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int WDT_Set_Trigger();
"""

# (what is shown, text replaced, its replacement, complaints that must appear)
CASES = [
    ("a stdcall import is refused",
     "CallingConvention.Cdecl)]\n        public static extern int WDT_Library_Initial",
     "CallingConvention.StdCall)]\n        public static extern int WDT_Library_Initial",
     ("WDT_Library_Initial is not cdecl",)),
    ("a missing function is named and the count is off", TRIGGER, "",
     ("WDT_Set_Trigger is not bound", "11 P/Invoke entries, expected 12")),
    ("a name the library does not export is refused",
     "public static extern int WDT_Get_Status()", "public static extern int WDT_GetStatus()",
     ("WDT_GetStatus is bound but Tarrow_WDT.dll does not export it", "WDT_Get_Status is not bound")),
    ("a function bound twice is named", TRIGGER,
     TRIGGER + TRIGGER.replace("int WDT_Set_Trigger()", "int ForceTimeOut()").replace(
         "CallingConvention.Cdecl)", 'CallingConvention.Cdecl, EntryPoint = "WDT_Set_Trigger")'),
     ("WDT_Set_Trigger is bound 2 times",)),
    ("another DLL is refused", 'const string Library = "Tarrow_WDT.dll";',
     'const string Library = "Tarrow_WTD.dll";', ("imported from Tarrow_WTD.dll",)),
    ("the version's pointers as ref instead of out are refused",
     "WDT_Get_DLL_Version(out int major, out int minor)", "WDT_Get_DLL_Version(ref int major, ref int minor)",
     ("WDT_Get_DLL_Version is declared void(int32&, int32&)",)),
    ("an unsigned counter is refused", "WDT_Set_Counter(int counter)", "WDT_Set_Counter(uint counter)",
     ("WDT_Set_Counter is declared int32(unsigned int32)",)),
    ("a result code unlike the header's is named", "WDT_ERROR_OUT_OF_RANGE = -2;", "WDT_ERROR_OUT_OF_RANGE = -3;",
     ("WDT_ERROR_OUT_OF_RANGE is -3, the header's is -2",)),
    ("a binding the sample cannot use is refused", "public static class TarrowWdt", "public static class Wdt",
     ("the sample does not compile",)),
]


def problems_of(args, binding):
    with contextlib.redirect_stdout(io.StringIO()):
        return binding_checker.check_binding(args, binding)


def main():
    args = binding_checker.argument_parser(__doc__).parse_args()
    with open(args.binding) as f:
        source = f.read()
    baseline = problems_of(args, args.binding)
    if baseline:
        print("FAIL: the unchanged binding must pass first:")
        for problem in baseline:
            print(f"  {problem}")
        return 1

    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        for shown, old, new, complaints in CASES:
            if old not in source:
                print(f"FAIL: {shown}: the binding no longer holds {old!r}; update this case")
                failures += 1
                continue
            variant = os.path.join(scratch, "TarrowWdt.cs")
            with open(variant, "w") as f:
                f.write(source.replace(old, new, 1))
            problems = problems_of(args, variant)
            failures += expect_complaints(shown, problems, complaints)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
