#!/usr/bin/python3
"""Builds Tarrow_WDT's MSI from the WiX source with wixl, then sets in the
database what wixl 0.101 cannot write (see the comment atop the source).

usage: make_msi.py --wxs FILE --out FILE.msi --version X.Y.Z
           [-D NAME=VALUE]... [--wixl WIXL] [--msibuild MSIBUILD] [--msiinfo MSIINFO]

The build runs it for the release; tests run it again for an MSI one
version higher, or from an altered source to see that their checks fail.
"""

import argparse
import os
import subprocess
import sys

# Components that install only under a condition. wixl stops at <Condition>
# inside <Component>. The two that carry Tarrow_WDT_Cli.exe never install
# together: the one with the service is chosen when KEEPALIVE is given.
COMPONENT_CONDITIONS = {
    "KeepAliveService": "KEEPALIVE",
    "CommandLineTool": "NOT KEEPALIVE",
}

# Registry rows whose value is REG_EXPAND_SZ, as `service install` writes
# it; wixl writes every string as REG_SZ.
EXPANDABLE_VALUES = ("EventMessageFile",)

# Custom actions that run only when an install is rolled back. wixl knows
# no Execute="rollback" and writes them as immediate actions.
ROLLBACK_ACTIONS = ("StartKeepAliveServiceAgain",)
CA_ROLLBACK = 0x100
CA_IN_SCRIPT = 0x400

# Properties that a managed per-machine install passes from the client to
# the installing service; wixl lists only its own.
SECURE_PROPERTIES = ("KEEPALIVE",)


def run(command, cwd=None):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, cwd=cwd)
    if result.returncode != 0:
        raise SystemExit(f"make_msi: {' '.join(command)} failed ({result.returncode}):\n"
                         f"{result.stdout}{result.stderr}")
    return result.stdout


def table_rows(msiinfo, msi, table):
    """Rows of an exported table as lists of fields (after the three header lines)."""
    text = run([msiinfo, "export", msi, table])
    return [line.split("\t") for line in text.splitlines()[3:] if line]


def sql_text(value):
    if "'" in value:
        raise SystemExit(f"make_msi: a quote in {value!r} cannot be written by msibuild")
    return f"'{value}'"


def finishing_queries(msiinfo, msi):
    queries = [f"UPDATE Component SET Condition = {sql_text(condition)} WHERE Component = {sql_text(component)}"
               for component, condition in COMPONENT_CONDITIONS.items()]
    registry = {row[0]: row for row in table_rows(msiinfo, msi, "Registry")}
    for key in EXPANDABLE_VALUES:
        value = registry[key][4]
        # wixl escapes a leading '#' of a plain string as '##'; none is expected here.
        if value.startswith("#"):
            raise SystemExit(f"make_msi: registry value {key} already has a type prefix: {value}")
        queries.append(f"UPDATE Registry SET Value = {sql_text('#%' + value)} WHERE Registry = {sql_text(key)}")
    actions = {row[0]: row for row in table_rows(msiinfo, msi, "CustomAction")}
    for action in ROLLBACK_ACTIONS:
        kind = int(actions[action][1]) | CA_IN_SCRIPT | CA_ROLLBACK
        queries.append(f"UPDATE CustomAction SET Type = {kind} WHERE Action = {sql_text(action)}")
    properties = {row[0]: row[1] for row in table_rows(msiinfo, msi, "Property")}
    secure = [name for name in properties.get("SecureCustomProperties", "").split(";") if name]
    secure += [name for name in SECURE_PROPERTIES if name not in secure]
    queries.append(f"UPDATE Property SET Value = {sql_text(';'.join(secure))} "
                   f"WHERE Property = 'SecureCustomProperties'")
    return queries


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--wxs", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("-D", dest="defines", action="append", default=[], metavar="NAME=VALUE")
    parser.add_argument("--wixl", default="wixl")
    parser.add_argument("--msibuild", default="msibuild")
    parser.add_argument("--msiinfo", default="msiinfo")
    args = parser.parse_args()

    # Written beside the target and renamed at the end: a failed step leaves
    # no MSI that looks finished.
    partial = args.out + ".partial"
    if os.path.exists(partial):
        os.remove(partial)
    # wixl finds a source file only by a path relative to where it runs.
    here = os.path.dirname(os.path.abspath(partial))
    command = [args.wixl, "-a", "x64", "-o", partial, "-D", f"Version={args.version}"]
    for define in args.defines:
        name, _, value = define.partition("=")
        if os.path.isabs(value):
            value = os.path.relpath(value, here)
        command += ["-D", f"{name}={value}"]
    run(command + [os.path.abspath(args.wxs)], cwd=here)
    for query in finishing_queries(args.msiinfo, partial):
        run([args.msibuild, partial, "-q", query])
    os.replace(partial, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
