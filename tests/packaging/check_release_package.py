#!/usr/bin/python3
"""Builds the release package with cpack into a scratch folder, unpacks it
and checks it: exactly the expected files under one top folder, the header,
.def and README as in the sources, each binary and import library of the
build's machine, each import library naming the twelve functions, and a C
client compiled from the packaged header and linked with each import
library binding all twelve by name from Tarrow_WDT.dll.

usage: check_release_package.py --width x64|x86 --source DIR --cc COMPILER
           --nm MINGW_NM --llvm-nm LLVM_NM --client CLIENT.c
           [--program NAME.exe]... (--cpack-config FILE [--cpack CPACK] | --zip FILE)

Exits 0 when the package is right, 1 when it is not.
"""

import argparse
import dataclasses
import filecmp
import glob
import os
import struct
import subprocess
import sys
import tempfile
import zipfile
from dataclasses import dataclass, field
from typing import List

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "binaries"))
import check_pe_binary as pe_checker  # noqa: E402

FUNCTIONS = sorted(pe_checker.LIBRARY_EXPORTS.values())
# A packaged program may import Tarrow_WDT.dll and Windows' own DLLs only.
# Which functions each program binds is the binaries tests' business.
EXPECTATIONS = {**pe_checker.EXPECTATIONS,
                "program": dataclasses.replace(pe_checker.EXPECTATIONS["client"],
                                               bound_library=None)}


@dataclass(frozen=True)
class Width:
    system: str           # in the package's name
    machine: int          # COFF machine of every object and image
    symbol_prefix: str    # C symbols of the width's ABI


WIDTHS = {
    "x64": Width("win64", 0x8664, ""),
    "x86": Width("win32", 0x14C, "_"),
}

# Where each file goes inside the top folder; the source files the package
# must carry unchanged.
LIBRARY_FILES = ("bin/Tarrow_WDT.dll", "lib/libTarrow_WDT.dll.a", "lib/Tarrow_WDT.lib",
                 "lib/Tarrow_WDT.def", "include/Tarrow_WDT.h", "README.md")
SOURCE_COPIES = {"include/Tarrow_WDT.h": "DLL_source/Tarrow_WDT.h",
                 "lib/Tarrow_WDT.def": "DLL_source/Tarrow_WDT.def",
                 "README.md": "README.md"}
IMPORT_LIBRARIES = {"lib/libTarrow_WDT.dll.a": "nm", "lib/Tarrow_WDT.lib": "llvm_nm"}


@dataclass
class Context:
    width: str
    source: str
    cc: str
    nm: str
    llvm_nm: str
    client: str
    programs: List[str] = field(default_factory=list)

    @property
    def top(self):
        return f"Tarrow_WDT-1.0-{WIDTHS[self.width].system}"

    @property
    def expected_files(self):
        return {f"{self.top}/{name}" for name in LIBRARY_FILES} | \
               {f"{self.top}/bin/{program}" for program in self.programs}


def build_package(cpack, cpack_config, out_dir):
    """Runs cpack on the build's configuration; returns the zips it wrote."""
    result = subprocess.run([cpack, "--config", cpack_config, "-B", out_dir],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    print(result.stdout)
    if result.returncode != 0:
        raise SystemExit(f"FAIL: cpack exited with status {result.returncode}")
    return sorted(glob.glob(os.path.join(out_dir, "*.zip")))


# ---- the checks; each returns a list of problems -------------------------------

def check_contents(archive, ctx):
    files = {info.filename for info in archive.infolist() if not info.is_dir()}
    problems = [f"{name} is outside the top folder {ctx.top}/"
                for name in sorted(files) if not name.startswith(ctx.top + "/")]
    problems += [f"missing {name}" for name in sorted(ctx.expected_files - files)]
    problems += [f"unexpected {name}" for name in sorted(files - ctx.expected_files)]
    return problems


def check_source_copies(root, ctx):
    problems = []
    for packaged, source in SOURCE_COPIES.items():
        path = os.path.join(root, packaged)
        if os.path.isfile(path) and not filecmp.cmp(path, os.path.join(ctx.source, source),
                                                    shallow=False):
            problems.append(f"{packaged} differs from {source}")
    return problems


def check_binaries(root, ctx):
    """Machine and exports of the DLL; machine and imports of each program
    and of the DLL: a package user needs nothing but Windows beside them."""
    wanted = [("bin/Tarrow_WDT.dll", "library", ("machine", "exports", "imports"))]
    wanted += [(f"bin/{program}", "program", ("machine", "imports")) for program in ctx.programs]
    problems = []
    for name, kind, checks in wanted:
        path = os.path.join(root, name)
        if not os.path.isfile(path):
            continue
        for check in checks:
            problems += [f"{name}: {p}"
                         for p in pe_checker.run(check, kind, path, ctx.width, EXPECTATIONS)]
    return problems


def archive_machines(path):
    """COFF machine of each member of a .a or .lib, read from the members'
    headers: an object's first field, or the machine field of a short import
    header (signatures 0 and 0xFFFF)."""
    machines = []
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(b"!<arch>\n"):
        raise ValueError("not an ar archive")
    offset = 8
    while offset + 60 <= len(data):
        header = data[offset:offset + 60]
        name = header[:16].rstrip()
        size = int(header[48:58])
        body = data[offset + 60:offset + 60 + size]
        offset += 60 + size + (size & 1)
        if name in (b"/", b"//", b"/SYM64/"):      # symbol and long-name tables
            continue
        sig1, sig2 = struct.unpack_from("<HH", body, 0)
        if sig1 == 0 and sig2 == 0xFFFF:
            machines.append(struct.unpack_from("<H", body, 6)[0])
        else:
            machines.append(sig1)
    return machines


def defined_symbols(tool, path):
    result = subprocess.run([tool, path], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True)
    if result.returncode != 0:
        return None, result.stderr.strip()
    names = set()
    for line in result.stdout.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] != "U":
            names.add(fields[2])
    return names, None


def looks_like_function(symbol):
    """A symbol that would stand for a library function, decorated or not."""
    bare = symbol[len("__imp_"):] if symbol.startswith("__imp_") else symbol
    return bare.lstrip("_").startswith("WDT_")


def check_import_libraries(root, ctx):
    width = WIDTHS[ctx.width]
    tools = {"nm": ctx.nm, "llvm_nm": ctx.llvm_nm}
    # The thunk a direct call reaches and the pointer a dllimport call reads.
    wanted = {f"{prefix}{width.symbol_prefix}{name}"
              for name in FUNCTIONS for prefix in ("", "__imp_")}
    problems = []
    for name, tool in IMPORT_LIBRARIES.items():
        path = os.path.join(root, name)
        if not os.path.isfile(path):
            continue
        try:
            machines = archive_machines(path)
        except (ValueError, struct.error) as error:
            problems.append(f"{name} cannot be read: {error}")
            continue
        foreign = sorted({m for m in machines if m != width.machine})
        if not machines or foreign:
            problems.append(f"{name} holds objects for machine "
                            f"{', '.join(f'0x{m:04X}' for m in foreign) or '(none)'}, "
                            f"expected 0x{width.machine:04X} only")
        symbols, error = defined_symbols(tools[tool], path)
        if symbols is None:
            problems.append(f"{name} cannot be listed: {error}")
            continue
        print(f"{name}: {len(machines)} members, "
              f"{len(symbols & wanted)} of {len(wanted)} function symbols")
        problems += [f"{name} does not name {symbol}" for symbol in sorted(wanted - symbols)]
        problems += [f"{name} names {symbol}, which is none of the twelve functions"
                     for symbol in sorted(symbols - wanted) if looks_like_function(symbol)]
    return problems


def check_client_links(root, ctx, scratch):
    """What a user does: compile against include/ and link one import library."""
    problems = []
    for name in IMPORT_LIBRARIES:
        library = os.path.join(root, name)
        if not os.path.isfile(library):
            continue
        program = os.path.join(scratch, f"client-{os.path.basename(name)}.exe")
        result = subprocess.run([ctx.cc, "-I", os.path.join(root, "include"), ctx.client, library,
                                 "-o", program], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        if result.returncode != 0:
            problems.append(f"a client does not link with {name}:\n{result.stdout.strip()}")
            continue
        for check in ("machine", "imports"):
            problems += [f"client linked with {name}: {p}"
                         for p in pe_checker.run(check, "client", program, ctx.width)]
    return problems


def check_package(zip_path, ctx):
    """All problems of one package file."""
    expected_name = ctx.top + ".zip"
    problems = []
    if os.path.basename(zip_path) != expected_name:
        problems.append(f"package is named {os.path.basename(zip_path)}, expected {expected_name}")
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "unpacked")
        try:
            with zipfile.ZipFile(zip_path) as archive:
                problems += check_contents(archive, ctx)
                archive.extractall(root)
        except zipfile.BadZipFile as error:
            return problems + [f"{zip_path} is not a zip file: {error}"]
        root = os.path.join(root, ctx.top)
        problems += check_source_copies(root, ctx)
        problems += check_binaries(root, ctx)
        problems += check_import_libraries(root, ctx)
        problems += check_client_links(root, ctx, scratch)
    return problems


def argument_parser(description=__doc__):
    parser = argparse.ArgumentParser(description=description.splitlines()[0])
    parser.add_argument("--width", choices=sorted(WIDTHS), required=True)
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("--cc", required=True, help="the width's MinGW C compiler")
    parser.add_argument("--nm", required=True, help="the width's MinGW nm")
    parser.add_argument("--llvm-nm", required=True)
    parser.add_argument("--client", required=True, help="a C program calling all twelve")
    parser.add_argument("--program", action="append", default=[],
                        help="a program the package carries in bin/")
    package = parser.add_mutually_exclusive_group(required=True)
    package.add_argument("--cpack-config", help="CPackConfig.cmake of the build")
    parser.add_argument("--cpack", default="cpack")
    package.add_argument("--zip", help="check this package instead of building one")
    return parser


def context_from(args):
    return Context(width=args.width, source=args.source, cc=args.cc, nm=args.nm,
                   llvm_nm=args.llvm_nm, client=args.client, programs=args.program)


def the_package(args, out_dir):
    """The zip named on the command line, or the one cpack writes."""
    if args.zip:
        return args.zip
    zips = build_package(args.cpack, args.cpack_config, out_dir)
    if len(zips) != 1:
        raise SystemExit(f"FAIL: cpack wrote {len(zips)} zip files, expected one: "
                         f"{[os.path.basename(z) for z in zips]}")
    return zips[0]


def main():
    args = argument_parser().parse_args()
    ctx = context_from(args)
    with tempfile.TemporaryDirectory() as out_dir:
        package = the_package(args, out_dir)
        print(f"checking {os.path.basename(package)}, expecting:")
        for name in sorted(ctx.expected_files):
            print(f"  {name}")
        problems = check_package(package, ctx)
    return pe_checker.report(problems)


if __name__ == "__main__":
    sys.exit(main())
