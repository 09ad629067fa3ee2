#!/usr/bin/python3
"""Shows that check_release_package.py catches broken packages: the real
package must pass, then copies of it with one fault each (a file missing or
added, a changed header, the simulated provider in place of the library,
import libraries of the other width or without a function) must draw the
matching complaint.

usage: package_checker_detects_faults.py (the arguments of
       check_release_package.py) --provider DLL --dlltool LLVM_DLLTOOL
"""

import contextlib
import io
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "harness"))
import check_release_package as package_checker  # noqa: E402
from complaints import expect_complaints  # noqa: E402

OTHER_DLLTOOL_MACHINE = {"x64": "i386", "x86": "i386:x86-64"}
DLLTOOL_MACHINE = {"x64": "i386:x86-64", "x86": "i386"}


def rewrite(source, target, drop=(), replace=None, add=None):
    """Copies a zip with members dropped, replaced or added (name -> bytes)."""
    replace, add = replace or {}, add or {}
    with zipfile.ZipFile(source) as old, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as new:
        for info in old.infolist():
            if info.filename in drop:
                continue
            new.writestr(info, replace.get(info.filename, old.read(info.filename)))
        for name, data in add.items():
            new.writestr(name, data)


def import_library(dlltool, machine, def_text, scratch):
    def_path = os.path.join(scratch, "variant.def")
    lib_path = os.path.join(scratch, "variant.lib")
    with open(def_path, "w") as f:
        f.write(def_text)
    subprocess.run([dlltool, "-m", machine, "-d", def_path, "-l", lib_path], check=True)
    with open(lib_path, "rb") as f:
        return f.read()


def cases(ctx, args, scratch):
    """(what is shown, how the zip changes, complaints that must appear)."""
    top = ctx.top
    with open(os.path.join(ctx.source, "DLL_source", "Tarrow_WDT.def")) as f:
        def_text = f.read()
    without_trigger = "".join(line for line in def_text.splitlines(keepends=True)
                              if "WDT_Set_Trigger" not in line)
    with open(args.provider, "rb") as f:
        provider = f.read()
    provider_name = os.path.basename(args.provider)
    other_width_lib = import_library(args.dlltool, OTHER_DLLTOOL_MACHINE[ctx.width], def_text, scratch)
    eleven_lib = import_library(args.dlltool, DLLTOOL_MACHINE[ctx.width], without_trigger, scratch)
    header = f"{top}/include/Tarrow_WDT.h"

    return [
        ("a missing import library is named", dict(drop={f"{top}/lib/Tarrow_WDT.lib"}),
         f"missing {top}/lib/Tarrow_WDT.lib"),
        ("the simulated provider is refused", dict(add={f"{top}/bin/{provider_name}": provider}),
         f"unexpected {top}/bin/{provider_name}"),
        ("a file beside the top folder is refused", dict(add={"README.md": b"stray"}),
         "README.md is outside the top folder"),
        ("a header unlike the source is named",
         dict(replace={header: b"/* edited */\n"}), "include/Tarrow_WDT.h differs"),
        ("the provider packaged as the library lacks the exports",
         dict(replace={f"{top}/bin/Tarrow_WDT.dll": provider}),
         "bin/Tarrow_WDT.dll: WDT_Get_Active is not exported by that name"),
        ("an import library of the other width is refused and does not link",
         dict(replace={f"{top}/lib/Tarrow_WDT.lib": other_width_lib}),
         ("lib/Tarrow_WDT.lib holds objects for machine",
          "a client does not link with lib/Tarrow_WDT.lib")),
        ("an import library without a function is named",
         dict(replace={f"{top}/lib/Tarrow_WDT.lib": eleven_lib}),
         "lib/Tarrow_WDT.lib does not name __imp_"),
    ]


def problems_of(package, ctx):
    """The checker's complaints, without its progress output."""
    with contextlib.redirect_stdout(io.StringIO()):
        return package_checker.check_package(package, ctx)


def main():
    parser = package_checker.argument_parser(__doc__)
    parser.add_argument("--provider", required=True, help="the simulated provider DLL")
    parser.add_argument("--dlltool", required=True, help="llvm-dlltool")
    args = parser.parse_args()
    ctx = package_checker.context_from(args)

    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        good = package_checker.the_package(args, scratch)
        baseline = problems_of(good, ctx)
        if baseline:
            print("FAIL: the unchanged package must pass first:")
            for problem in baseline:
                print(f"  {problem}")
            return 1

        for shown, change, complaints in cases(ctx, args, scratch):
            broken_dir = os.path.join(scratch, "broken")
            os.makedirs(broken_dir, exist_ok=True)
            broken = os.path.join(broken_dir, os.path.basename(good))
            rewrite(good, broken, **change)
            problems = problems_of(broken, ctx)
            failures += expect_complaints(shown, problems, complaints)
            shutil.rmtree(broken_dir)

        renamed = os.path.join(scratch, "Tarrow_WDT-1.0.zip")
        shutil.copy(good, renamed)
        if any("package is named Tarrow_WDT-1.0.zip" in p
               for p in problems_of(renamed, ctx)):
            print("ok: a package under another name is refused")
        else:
            failures += 1
            print("FAIL: a package under another name passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
