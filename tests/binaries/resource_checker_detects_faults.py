#!/usr/bin/python3
"""Shows that check_utility_resources.py catches faults: the utility's
resource script is compiled as it stands (every check must pass), then with
one fault at a time (exactly the check for that resource must fail). Each
variant is linked into a resource-only DLL, which wrestool reads like the
program.

usage: resource_checker_detects_faults.py --rc FILE --include-dir DIR
           --windres WINDRES --cc CC --wrestool WRESTOOL --icotool ICOTOOL
"""

import argparse
import contextlib
import io
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_utility_resources as checker  # noqa: E402
from check_pe_binary import report  # noqa: E402

ICON_FILE = "res/Tarrow_WDT_Utility.ico"
MANIFEST_FILE = "res/Tarrow_WDT_Utility.manifest"


def icon_without_largest(source, target):
    """The same icon file without its last image (the 256-pixel one)."""
    with open(source, "rb") as f:
        data = f.read()
    count = struct.unpack_from("<H", data, 4)[0]
    entries = [struct.unpack_from("<BBBBHHII", data, 6 + 16 * i) for i in range(count - 1)]
    offset = 6 + 16 * len(entries)
    directory, images = b"", b""
    for width, height, colours, reserved, planes, bits, length, at in entries:
        directory += struct.pack("<BBBBHHII", width, height, colours, reserved, planes, bits, length, offset)
        images += data[at:at + length]
        offset += length
    with open(target, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(entries)) + directory + images)


# name, the check that must fail, replacements in the resource script, and
# replacements in the manifest.
FAULTS = [
    ("icon_without_256_pixels", "icon", [(f'"{ICON_FILE}"', '"{scratch}/small.ico"')], []),
    ("string_without_mnemonic", "string",
     [('"&About Tarrow_WDT_Utility..."', '"About Tarrow_WDT_Utility..."')], []),
    ("no_string_101", "string", [("IDS_ABOUTBOX            ", "102 ")], []),
    ("file_version_1_0_0_0", "version", [("FILEVERSION 1,0,0,1", "FILEVERSION 1,0,0,0")], []),
    ("product_version_string", "version",
     [('VALUE "ProductVersion", "1.0.0.1"', 'VALUE "ProductVersion", "1.0"')], []),
    ("original_filename", "version",
     [('VALUE "OriginalFilename", "Tarrow_WDT_Utility.exe"', 'VALUE "OriginalFilename", "Utility.exe"')], []),
    ("elevation_requested", "manifest", [], [('level="asInvoker"', 'level="requireAdministrator"')]),
    ("ui_access", "manifest", [], [('uiAccess="false"', 'uiAccess="true"')]),
    # windres drops the size of an ICON statement inside a dialog.
    ("icon_statement", "about_dialog",
     [('CONTROL         IDR_MAINFRAME, IDC_STATIC, "Static", SS_ICON, 14, 14, 21, 20',
       "ICON            IDR_MAINFRAME, IDC_STATIC, 14, 14, 21, 20")], []),
    ("prefix_processing", "about_dialog", [("SS_NOPREFIX | WS_GROUP", "WS_GROUP")], []),
    ("no_release_date", "about_dialog", [('"Released 2018/02/12"', '"Released 2018"')], []),
    ("plain_ok_button", "about_dialog", [("DEFPUSHBUTTON   \"OK\"", "PUSHBUTTON      \"OK\"")], []),
    ("no_system_menu", "about_dialog", [("DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\nCAPTION \"About",
                                         "DS_MODALFRAME | WS_POPUP | WS_CAPTION\nCAPTION \"About")], []),
]


def replaced(text, replacements, scratch, what):
    for old, new in replacements:
        if old not in text:
            raise LookupError(f"{what} no longer holds {old!r}: update this fault")
        text = text.replace(old, new.replace("{scratch}", scratch), 1)
    return text


def build(args, scratch, name, rc_text):
    rc = os.path.join(scratch, f"{name}.rc")
    obj = os.path.join(scratch, f"{name}.o")
    dll = os.path.join(scratch, f"{name}.dll")
    with open(rc, "w") as f:
        f.write(rc_text)
    for command in ([args.windres, "-I", args.include_dir, "-O", "coff", rc, "-o", obj],
                    [args.cc, "-shared", "-nostdlib", "-Wl,-e,0", "-o", dll, obj]):
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if result.returncode != 0:
            raise RuntimeError(f"{' '.join(command)} failed: {result.stdout.strip()}")
    return dll


def failing_checks(dll, tools):
    failing = []
    for check in sorted(checker.CHECKS):
        with contextlib.redirect_stdout(io.StringIO()):  # what each check found
            problems = checker.run(check, dll, tools)
        if problems:
            failing.append(check)
            print(f"    {check}: {problems[0]}")
    return failing


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--rc", "--include-dir", "--windres", "--cc", "--wrestool", "--icotool"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    tools = checker.Tools(args.wrestool, args.icotool)
    with open(args.rc) as f:
        rc_text = f.read()
    with open(os.path.join(args.include_dir, MANIFEST_FILE)) as f:
        manifest_text = f.read()

    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        icon_without_largest(os.path.join(args.include_dir, ICON_FILE), os.path.join(scratch, "small.ico"))
        print("as it stands:")
        failing = failing_checks(build(args, scratch, "as_is", rc_text), tools)
        if failing:
            problems.append(f"the script as it stands fails {', '.join(failing)}")
        for name, check, rc_changes, manifest_changes in FAULTS:
            print(f"{name}:")
            try:
                text = replaced(rc_text, rc_changes, scratch, "the resource script")
                if manifest_changes:
                    manifest = os.path.join(scratch, f"{name}.manifest")
                    with open(manifest, "w") as f:
                        f.write(replaced(manifest_text, manifest_changes, scratch, "the manifest"))
                    text = replaced(text, [(f'"{MANIFEST_FILE}"', f'"{manifest}"')], scratch, "the resource script")
                failing = failing_checks(build(args, scratch, name, text), tools)
            except (LookupError, RuntimeError) as error:
                problems.append(f"{name}: {error}")
                continue
            if failing != [check]:
                problems.append(f"{name}: failing checks {failing or 'none'}, expected only {check}")

    return report(problems)


if __name__ == "__main__":
    sys.exit(main())
