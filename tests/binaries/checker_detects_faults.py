#!/usr/bin/python3
"""Shows that each check of check_pe_binary.py can fail: runs it on the real
binaries against wrong expectations (the wrong binary, the other width, a
changed table) and requires the matching complaint.

usage: checker_detects_faults.py --width x64|x86 --library DLL --provider DLL --client EXE
"""

import argparse
import contextlib
import dataclasses
import io
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_pe_binary as checker  # noqa: E402

E = checker.EXPECTATIONS
OTHER_WIDTH = {"x64": "x86", "x86": "x64"}

SWAPPED_ORDINALS = {**checker.LIBRARY_EXPORTS, 1: "WDT_Get_Count_Mode", 2: "WDT_Get_Active"}
THIRTEEN_FUNCTIONS = {**checker.LIBRARY_EXPORTS, 13: "WDT_Get_Temperature"}
ELEVEN_FUNCTIONS = {k: v for k, v in checker.LIBRARY_EXPORTS.items() if v != "WDT_Set_Trigger"}

# (what is shown, check, binary, width, expectation, complaint that must appear)
CASES = [
    ("the other width is refused", "machine", "library", "other", E["library"],
     "expected 0x"),
    ("a DLL is not a program", "machine", "library", "same", E["client"],
     "image is a DLL, expected EXE"),
    ("the provider lacks the library's exports", "exports", "provider", "same", E["library"],
     "WDT_Get_Active is not exported by that name"),
    ("the library's exports are not the provider's", "exports", "library", "same", E["provider"],
     "unexpected export WDT_Get_Active"),
    ("a wrong ordinal is named", "exports", "library", "same",
     dataclasses.replace(E["library"], exports_by_ordinal=SWAPPED_ORDINALS),
     "WDT_Get_Active has ordinal 1, expected 2"),
    ("a wrong module name is named", "exports", "library", "same",
     dataclasses.replace(E["library"], export_dll_name="Other.dll"),
     "expected Other.dll"),
    ("a DLL outside the allow-list is refused", "imports", "library", "same",
     dataclasses.replace(E["library"], allowed_imports=checker.SYSTEM_DLLS - {"msvcrt.dll"}),
     "imports msvcrt.dll"),
    ("a program without the library is refused", "imports", "library", "same", E["client"],
     "does not import Tarrow_WDT.dll"),
    ("the library itself is not a system DLL", "imports", "client", "same", E["library"],
     "imports Tarrow_WDT.dll"),
    ("a function the program does not bind is named", "imports", "client", "same",
     dataclasses.replace(E["client"], bound_library=THIRTEEN_FUNCTIONS),
     "does not bind WDT_Get_Temperature"),
    ("a bound name the library lacks is named", "imports", "client", "same",
     dataclasses.replace(E["client"], bound_library=ELEVEN_FUNCTIONS),
     "binds WDT_Set_Trigger, which Tarrow_WDT.dll does not export"),
    ("a binary without a version resource is refused", "version", "provider", "same",
     dataclasses.replace(E["provider"], version="1.0.0.0"),
     "no version resource"),
    ("another version is refused", "version", "library", "same",
     dataclasses.replace(E["library"], version="2.0.0.0"),
     "fixed file version 1.0.0.0, expected 2.0.0.0"),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--width", choices=sorted(OTHER_WIDTH), required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--provider", required=True)
    parser.add_argument("--client", required=True)
    args = parser.parse_args()
    files = {"library": args.library, "provider": args.provider, "client": args.client}

    failures = 0
    for shown, check, binary, width, expectation, complaint in CASES:
        used_width = args.width if width == "same" else OTHER_WIDTH[args.width]
        with contextlib.redirect_stdout(io.StringIO()):  # only the verdicts matter here
            problems = checker.run(check, "case", files[binary], used_width, {"case": expectation})
        if any(complaint in problem for problem in problems):
            print(f"ok    {shown}")
        else:
            failures += 1
            print(f"FAIL  {shown}: {check} of the {binary} should complain {complaint!r}, "
                  f"got {problems}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
