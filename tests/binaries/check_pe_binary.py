#!/usr/bin/python3
"""Static checks of a built Windows binary, read with pefile (no Wine).

usage: check_pe_binary.py CHECK KIND FILE --width x64|x86

CHECK is one of machine, exports, imports, version; KIND names a row of
EXPECTATIONS below (library, provider, client). Prints what was found and
exits 0 when the binary meets the expectation, 1 when it does not (or cannot
be read), 2 on a usage error.
"""

import argparse
import os
import sys
from dataclasses import dataclass, field
from typing import Dict, FrozenSet, Optional

LIBRARY_DLL = "Tarrow_WDT.dll"

# Names and ordinals as clients and the import library know them: ordinals
# follow the byte order of the names.
LIBRARY_EXPORTS = {
    1: "WDT_Get_Active",
    2: "WDT_Get_Count_Mode",
    3: "WDT_Get_Counter",
    4: "WDT_Get_DLL_Version",
    5: "WDT_Get_Status",
    6: "WDT_Library_Initial",
    7: "WDT_Library_Release",
    8: "WDT_Set_Active",
    9: "WDT_Set_Count_Mode",
    10: "WDT_Set_Counter",
    11: "WDT_Set_Status_Clear",
    12: "WDT_Set_Trigger",
}

PROVIDER_EXPORTS = frozenset({"Out32", "Inp32", "IsInpOutDriverOpen"})

# DLLs that every supported Windows has in its system directory. Anything
# else (libgcc_s_*, libstdc++-6, libwinpthread-1, ucrt forwarders) would
# have to ship beside the binary, which the static link rules out.
SYSTEM_DLLS = frozenset(name.lower() for name in (
    "kernel32.dll", "ntdll.dll", "user32.dll", "gdi32.dll", "advapi32.dll",
    "shell32.dll", "shlwapi.dll", "ole32.dll", "oleaut32.dll", "comctl32.dll",
    "comdlg32.dll", "uxtheme.dll", "version.dll", "imm32.dll", "winmm.dll",
    "ws2_32.dll", "rpcrt4.dll", "psapi.dll", "msvcrt.dll", "wtsapi32.dll", "userenv.dll",
))

MACHINES = {"x64": (0x8664, 0x20B, "AMD64, PE32+"), "x86": (0x14C, 0x10B, "i386, PE32")}


@dataclass(frozen=True)
class Expectation:
    image: str                                    # "dll" or "exe"
    exports_by_ordinal: Optional[Dict[int, str]] = None
    export_names: Optional[FrozenSet[str]] = None
    export_dll_name: Optional[str] = None
    allowed_imports: FrozenSet[str] = SYSTEM_DLLS
    bound_library: Optional[Dict[int, str]] = None  # load-time link to the library, by name
    version: Optional[str] = None


EXPECTATIONS = {
    "library": Expectation(image="dll", exports_by_ordinal=LIBRARY_EXPORTS,
                           export_dll_name=LIBRARY_DLL, version="1.0.0.0"),
    "provider": Expectation(image="dll", export_names=PROVIDER_EXPORTS),
    # Programs built on the library: the utility and the command-line tool.
    "client": Expectation(image="exe", allowed_imports=SYSTEM_DLLS | {LIBRARY_DLL.lower()},
                          bound_library=LIBRARY_EXPORTS),
}


def text(value):
    return value.decode("ascii", "replace") if isinstance(value, bytes) else str(value)


def decoration_hint(name):
    if name.startswith(("_", "?", "@")) or "@" in name:
        return " (decorated name)"
    return ""


def check_machine(pe, expect, width):
    machine, magic, label = MACHINES[width]
    problems = []
    found = pe.FILE_HEADER.Machine
    print(f"machine 0x{found:04X}, optional header 0x{pe.OPTIONAL_HEADER.Magic:03X}")
    if found != machine:
        problems.append(f"machine 0x{found:04X}, expected 0x{machine:04X} ({label}) for {width}")
    if pe.OPTIONAL_HEADER.Magic != magic:
        problems.append(f"optional header magic 0x{pe.OPTIONAL_HEADER.Magic:03X}, "
                        f"expected 0x{magic:03X} ({label})")
    is_dll = pe.is_dll()
    if is_dll != (expect.image == "dll"):
        problems.append(f"image is {'a DLL' if is_dll else 'an EXE'}, expected {expect.image.upper()}")
    return problems


def check_exports(pe, expect, width):
    directory = getattr(pe, "DIRECTORY_ENTRY_EXPORT", None)
    if directory is None:
        return ["no export table"]
    problems = []
    found = {}
    for symbol in directory.symbols:
        name = text(symbol.name) if symbol.name else None
        print(f"  @{symbol.ordinal} {name or '(no name)'}")
        if name is None:
            problems.append(f"ordinal {symbol.ordinal} exported without a name")
            continue
        if symbol.forwarder:
            problems.append(f"{name} is forwarded to {text(symbol.forwarder)}")
        found[name] = symbol.ordinal

    if expect.exports_by_ordinal is not None:
        wanted = {name: ordinal for ordinal, name in expect.exports_by_ordinal.items()}
    else:
        wanted = {name: None for name in expect.export_names}
    for name, ordinal in sorted(wanted.items()):
        if name not in found:
            problems.append(f"{name} is not exported by that name")
        elif ordinal is not None and found[name] != ordinal:
            problems.append(f"{name} has ordinal {found[name]}, expected {ordinal}")
    for name in sorted(set(found) - set(wanted)):
        problems.append(f"unexpected export {name}{decoration_hint(name)}")

    if expect.export_dll_name is not None and text(directory.name) != expect.export_dll_name:
        problems.append(f"export directory names the module {text(directory.name)}, "
                        f"expected {expect.export_dll_name}")
    return problems


def import_entries(pe):
    for attribute, how in (("DIRECTORY_ENTRY_IMPORT", "load-time"),
                           ("DIRECTORY_ENTRY_DELAY_IMPORT", "delay-load")):
        for entry in getattr(pe, attribute, []):
            yield text(entry.dll), how, entry.imports


def check_imports(pe, expect, width):
    problems = []
    library_names = None
    for dll, how, imports in import_entries(pe):
        print(f"  {dll} ({how}, {len(imports)} functions)")
        if dll.lower() not in expect.allowed_imports:
            problems.append(f"imports {dll} ({how}), which is not a Windows system DLL")
        if expect.bound_library is not None and dll.lower() == LIBRARY_DLL.lower():
            if how != "load-time":
                problems.append(f"{dll} is delay-loaded; the program must link it at load time")
            library_names = set()
            for symbol in imports:
                if symbol.name is None:
                    problems.append(f"binds {dll} ordinal {symbol.ordinal} instead of a name")
                else:
                    library_names.add(text(symbol.name))

    if expect.bound_library is not None:
        if library_names is None:
            problems.append(f"does not import {LIBRARY_DLL} at load time")
        else:
            wanted = set(expect.bound_library.values())
            for name in sorted(wanted - library_names):
                problems.append(f"does not bind {name} from {LIBRARY_DLL}")
            for name in sorted(library_names - wanted):
                problems.append(f"binds {name}{decoration_hint(name)}, which {LIBRARY_DLL} does not export")
    return problems


def version_string(packed_ms, packed_ls):
    return f"{packed_ms >> 16}.{packed_ms & 0xFFFF}.{packed_ls >> 16}.{packed_ls & 0xFFFF}"


def check_version(pe, expect, width):
    fixed = getattr(pe, "VS_FIXEDFILEINFO", None)
    if not fixed:
        return ["no version resource"]
    problems = []
    file_version = version_string(fixed[0].FileVersionMS, fixed[0].FileVersionLS)
    product_version = version_string(fixed[0].ProductVersionMS, fixed[0].ProductVersionLS)
    print(f"fixed file version {file_version}, product version {product_version}")
    for label, found in (("file version", file_version), ("product version", product_version)):
        if found != expect.version:
            problems.append(f"fixed {label} {found}, expected {expect.version}")

    strings = {}
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            if getattr(entry, "Key", None) == b"StringFileInfo":
                for table in entry.StringTable:
                    strings.update({text(k): text(v) for k, v in table.entries.items()})
    for key in ("FileVersion", "ProductVersion"):
        found = strings.get(key)
        print(f"string {key}: {found}")
        if found != expect.version:
            problems.append(f"string {key} is {found!r}, expected {expect.version!r}")
    return problems


CHECKS = {
    "machine": (check_machine, lambda e: True),
    "exports": (check_exports, lambda e: e.exports_by_ordinal is not None or e.export_names is not None),
    "imports": (check_imports, lambda e: True),
    "version": (check_version, lambda e: e.version is not None),
}


def load_pefile():
    try:
        import pefile
    except ImportError:
        print("FAIL: the Python module pefile is missing; install it with "
              "'apt-get install python3-pefile' and run the checks with /usr/bin/python3",
              file=sys.stderr)
        sys.exit(1)
    return pefile


def run(check, kind, path, width, expectations=EXPECTATIONS):
    """Runs one check; returns the list of problems (empty when it passes)."""
    pefile = load_pefile()
    if not os.path.isfile(path):
        return [f"{path} does not exist (build it first)"]
    try:
        pe = pefile.PE(path)
    except pefile.PEFormatError as error:
        return [f"{path} is not a PE file: {error}"]
    try:
        function, _ = CHECKS[check]
        return function(pe, expectations[kind], width)
    finally:
        pe.close()


def report(problems):
    """Prints each problem, or "ok"; returns the exit status for them."""
    for problem in problems:
        print(f"FAIL: {problem}")
    if not problems:
        print("ok")
    return 1 if problems else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("check", choices=sorted(CHECKS))
    parser.add_argument("kind", choices=sorted(EXPECTATIONS))
    parser.add_argument("file")
    parser.add_argument("--width", choices=sorted(MACHINES), required=True)
    args = parser.parse_args()
    if not CHECKS[args.check][1](EXPECTATIONS[args.kind]):
        parser.error(f"a {args.kind} has no {args.check} expectation")

    print(f"{args.check} of {args.file} as the {args.kind} ({args.width})")
    problems = run(args.check, args.kind, args.file, args.width)
    return report(problems)


if __name__ == "__main__":
    sys.exit(main())
