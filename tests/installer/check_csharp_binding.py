#!/usr/bin/python3
"""Builds the C# binding and its sample with mcs and checks the compiled
assembly's P/Invoke entries with monodis against the library: every export
of Tarrow_WDT.dll bound once by name from "Tarrow_WDT.dll", twelve in all,
cdecl, with the header's return and parameter types (a pointer parameter as
`out`), and the header's result codes as constants. .NET programs cannot run
under Wine here, so compiling and the metadata are the check.

usage: check_csharp_binding.py --binding TarrowWdt.cs --sample SAMPLE.cs
           --header Tarrow_WDT.h --library Tarrow_WDT.dll [--mcs MCS] [--monodis MONODIS]

Exits 0 when the binding is right, 1 when it is not.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from typing import Tuple

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "binaries"))
import check_pe_binary as pe_checker  # noqa: E402

MODULE = "Tarrow_WDT.dll"
# PInvokeAttributes: the calling-convention field and its cdecl value.
CALL_CONV_MASK = 0x0700
CALL_CONV_CDECL = 0x0200
# C types of the header as the CLI signature must carry them.
C_TO_CLI = {"int": "int32", "void": "void", "int *": "[out] int32&"}


@dataclass(frozen=True)
class Signature:
    returns: str
    parameters: Tuple[str, ...]


@dataclass(frozen=True)
class Entry:
    method: str
    flags: int
    entry_point: str
    module: str


# ---- what the library is --------------------------------------------------------

def header_functions(header):
    """{name: Signature} from the header's prototypes, in CLI types."""
    with open(header) as f:
        text = f.read()
    functions = {}
    for returns, name, params in re.findall(r"WDT_API\s+(\w+)\s+__cdecl\s+(\w+)\s*\(([^)]*)\)\s*;", text):
        types = []
        for param in (p.strip() for p in params.split(",")):
            if param in ("", "void"):
                continue
            c_type = re.sub(r"\s*\w+$", "", param).strip()        # drop the parameter name
            c_type = re.sub(r"\s*\*", " *", c_type)
            types.append(C_TO_CLI.get(c_type, f"(C type {c_type})"))
        functions[name] = Signature(C_TO_CLI.get(returns, f"(C type {returns})"), tuple(types))
    return functions


def header_constants(header):
    with open(header) as f:
        return {name: int(value) for name, value in
                re.findall(r"#define\s+(WDT_\w+)\s+\(?(-?\d+)\)?", f.read())}


def library_exports(library):
    pefile = pe_checker.load_pefile()
    image = pefile.PE(library)
    return {symbol.name.decode() for symbol in image.DIRECTORY_ENTRY_EXPORT.symbols if symbol.name}


# ---- what the assembly says ----------------------------------------------------

_IMPLMAP = re.compile(r"^\s*\d+: (.+?) class (\S+)::(\w+)\((.*)\) (\d+) \((\S+) (\S+)\)\s*$")
# monodis --implmap shows every by-reference parameter as [out]; the
# disassembly tells out from ref.
_PINVOKE_METHOD = re.compile(r'pinvokeimpl \("[^"]*" as "(\w+)"[^)]*\)\s*default (\S+) \w+ \(([^)]*)\)')
_LITERAL = re.compile(r"\.field public static literal\s+int32 (\w+) = int32\((0x[0-9a-fA-F]+)\)")


def mcs_build(mcs, what, arguments):
    result = subprocess.run([mcs, "-warnaserror+", *arguments], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    return [] if result.returncode == 0 else [f"{what} does not compile with mcs:\n{result.stdout.strip()}"]


def implmap(monodis, assembly):
    output = subprocess.run([monodis, "--implmap", assembly], stdout=subprocess.PIPE, text=True,
                            check=True).stdout
    entries = []
    for line in output.splitlines():
        match = _IMPLMAP.match(line)
        if match:
            _, _, method, _, flags, entry_point, module = match.groups()
            entries.append(Entry(method, int(flags), entry_point, module))
    return entries


def disassembly(monodis, assembly):
    return subprocess.run([monodis, assembly], stdout=subprocess.PIPE, text=True, check=True).stdout


def signatures(il):
    """{entry point: Signature} of the P/Invoke methods, parameter names dropped."""
    found = {}
    for entry_point, returns, params in _PINVOKE_METHOD.findall(il):
        types = tuple(re.sub(r"\s+\w+$", "", p.strip()) for p in params.split(",") if p.strip())
        found[entry_point] = Signature(returns, types)
    return found


def literals(il):
    constants = {}
    for name, value in _LITERAL.findall(il):
        number = int(value, 16)
        constants[name] = number - (1 << 32) if number >= 1 << 31 else number
    return constants


# ---- the checks -------------------------------------------------------------------

def check_entries(entries, declared, exports, functions):
    problems = []
    names = [entry.entry_point for entry in entries]
    print(f"{len(entries)} P/Invoke entries: {', '.join(names)}")
    if len(entries) != len(exports):
        problems.append(f"{len(entries)} P/Invoke entries, expected {len(exports)}: one per export")
    problems += [f"{name} is bound {names.count(name)} times" for name in sorted(set(names))
                 if names.count(name) > 1]
    problems += [f"{name} is not bound" for name in sorted(exports - set(names))]
    problems += [f"{name} is bound but {MODULE} does not export it" for name in sorted(set(names) - exports)]
    problems += [f"the header and {MODULE} disagree on {name}"
                 for name in sorted(set(functions) ^ exports)]
    for entry in entries:
        if entry.module != MODULE:
            problems.append(f"{entry.entry_point} is imported from {entry.module}, expected {MODULE}")
        if entry.flags & CALL_CONV_MASK != CALL_CONV_CDECL:
            problems.append(f"{entry.entry_point} is not cdecl (P/Invoke flags 0x{entry.flags:X})")
        wanted, found = functions.get(entry.entry_point), declared.get(entry.entry_point)
        if wanted and found != wanted:
            shown = f"{found.returns}({', '.join(found.parameters)})" if found else "(not found)"
            problems.append(f"{entry.entry_point} is declared {shown}, the header's is "
                            f"{wanted.returns}({', '.join(wanted.parameters)})")
    return problems


def check_constants(found, wanted):
    problems = []
    for name, value in sorted(wanted.items()):
        if name not in found:
            problems.append(f"no public constant {name}")
        elif found[name] != value:
            problems.append(f"{name} is {found[name]}, the header's is {value}")
    return problems


def check_binding(args, binding):
    """All problems of one binding source."""
    functions = header_functions(args.header)
    exports = library_exports(args.library)
    with tempfile.TemporaryDirectory() as scratch:
        assembly = os.path.join(scratch, "TarrowWdt.dll")
        problems = mcs_build(args.mcs, "the binding", ["-target:library", f"-out:{assembly}", binding])
        if problems:
            return problems
        il = disassembly(args.monodis, assembly)
        problems += check_entries(implmap(args.monodis, assembly), signatures(il), exports, functions)
        problems += check_constants(literals(il), header_constants(args.header))
        # What an integrator builds first: the sample against the binding.
        problems += mcs_build(args.mcs, "the sample", ["-target:exe", f"-r:{assembly}",
                                                       f"-out:{os.path.join(scratch, 'Sample.exe')}", args.sample])
    return problems


def argument_parser(description=__doc__):
    parser = argparse.ArgumentParser(description=description.splitlines()[0])
    parser.add_argument("--binding", required=True)
    parser.add_argument("--sample", required=True)
    parser.add_argument("--header", required=True)
    parser.add_argument("--library", required=True, help="the built Tarrow_WDT.dll")
    parser.add_argument("--mcs", default="mcs")
    parser.add_argument("--monodis", default="monodis")
    return parser


def main():
    args = argument_parser().parse_args()
    return pe_checker.report(check_binding(args, args.binding))


if __name__ == "__main__":
    sys.exit(main())
