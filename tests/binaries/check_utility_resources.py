#!/usr/bin/python3
"""Reads the utility's resources back from the built program with wrestool
(icoutils), independently of Windows and of the program, and checks them.

usage: check_utility_resources.py CHECK FILE --wrestool WRESTOOL --icotool ICOTOOL

CHECK is one of icon, string, version, manifest, about_dialog. Prints what
was found and exits 0 when the resource is as the utility ships it, 1 when it
is not (or cannot be read), 2 on a usage error.
"""

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from collections import Counter
from check_pe_binary import report

RT_STRING, RT_DIALOG, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 6, 5, 14, 16, 24

ICON_ID = 128
ABOUT_STRING_ID = 101
ABOUT_DIALOG_ID = 100
PROGRAM_FILE = "Tarrow_WDT_Utility.exe"
PROGRAM_VERSION = "1.0.0.1"

# 16, 24, 32 and 48 pixels in 4-, 8- and 32-bit colour; 256 pixels in 32-bit.
ICON_IMAGES = Counter({(size, depth): 1 for size in (16, 24, 32, 48) for depth in (4, 8, 32)})
ICON_IMAGES[(256, 32)] = 1

# Window, dialog and control styles (winuser.h).
WS_POPUP, WS_CAPTION, WS_SYSMENU = 0x80000000, 0x00C00000, 0x00080000
WS_CHILD, WS_VISIBLE, WS_DISABLED, WS_TABSTOP = 0x40000000, 0x10000000, 0x08000000, 0x00010000
DS_MODALFRAME, DS_SETFONT, DS_FIXEDSYS = 0x80, 0x40, 0x0008
SS_TYPEMASK, SS_LEFT, SS_ICON, SS_NOPREFIX = 0x1F, 0x0, 0x3, 0x80
BS_TYPEMASK, BS_DEFPUSHBUTTON = 0xF, 0x1
BUTTON_CLASS, STATIC_CLASS = 0x80, 0x82
IDOK, NO_ID = 1, 0xFFFF

ABOUT_STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS


class Tools:
    def __init__(self, wrestool, icotool):
        self.wrestool = wrestool
        self.icotool = icotool

    def raw(self, path, kind, name):
        """The resource's bytes, or None when the program has no such resource."""
        result = subprocess.run([self.wrestool, "-x", "--raw", "-t", str(kind), "-n", str(name), path],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if result.returncode != 0 or not result.stdout:
            return None
        return result.stdout


# Icon 128 -----------------------------------------------------------------

def check_icon(path, tools):
    with tempfile.TemporaryDirectory() as scratch:
        icon = os.path.join(scratch, "icon128.ico")
        result = subprocess.run([tools.wrestool, "-x", "-t", str(RT_GROUP_ICON), "-n", str(ICON_ID),
                                 "-o", icon, path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if result.returncode != 0 or not os.path.isfile(icon) or os.path.getsize(icon) == 0:
            return [f"no group icon {ICON_ID}: {result.stdout.strip()}"]
        listing = subprocess.run([tools.icotool, "-l", icon], stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True)
    if listing.returncode != 0:
        return [f"icotool cannot read icon {ICON_ID}: {listing.stdout.strip()}"]
    images = []
    for line in listing.stdout.splitlines():
        print(f"  {line}")
        fields = dict(re.findall(r"--([a-z-]+)=(\d+)", line))
        width, height, depth = (int(fields.get(key, -1)) for key in ("width", "height", "bit-depth"))
        if width != height:
            return [f"image {width}x{height} is not square"]
        images.append((width, depth))
    problems = []
    found = Counter(images)
    if len(images) != sum(ICON_IMAGES.values()):
        problems.append(f"{len(images)} images, expected {sum(ICON_IMAGES.values())}")
    for size, depth in sorted((ICON_IMAGES - found).elements()):
        problems.append(f"missing {size}x{size} {depth}-bit")
    for size, depth in sorted((found - ICON_IMAGES).elements()):
        problems.append(f"unexpected {size}x{size} {depth}-bit")
    return problems


# String 101 ---------------------------------------------------------------

def string_from_table(block, index):
    """String `index` (0 to 15) of a string-table block: counted UTF-16 strings."""
    at = 0
    for current in range(16):
        if at + 2 > len(block):
            return None
        (length,) = struct.unpack_from("<H", block, at)
        at += 2
        if current == index:
            return block[at:at + 2 * length].decode("utf-16-le")
        at += 2 * length
    return None


def check_string(path, tools):
    # Strings live in blocks of 16: block id // 16 + 1, position id % 16.
    block = tools.raw(path, RT_STRING, ABOUT_STRING_ID // 16 + 1)
    if block is None:
        return [f"no string table block holding string {ABOUT_STRING_ID}"]
    text = string_from_table(block, ABOUT_STRING_ID % 16)
    print(f"string {ABOUT_STRING_ID}: {text!r}")
    expected = "&About Tarrow_WDT_Utility..."
    if text != expected:
        return [f"string {ABOUT_STRING_ID} is {text!r}, expected {expected!r}"]
    return []


# Version block 1 ----------------------------------------------------------

def version_nodes(data, at=0, end=None):
    """Parses VS_VERSIONINFO-style nodes: (key, value bytes, value type, children)."""
    end = len(data) if end is None else end
    nodes = []
    while at + 6 <= end:
        length, value_length, value_type = struct.unpack_from("<HHH", data, at)
        if length == 0:
            break
        node_end = at + length
        key_at = at + 6
        key_end = key_at
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[key_at:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        # Text values count characters, binary values count bytes.
        value_bytes = value_length * 2 if value_type == 1 else value_length
        value = data[value_at:value_at + value_bytes]
        children_at = (value_at + value_bytes + 3) & ~3
        nodes.append((key, value, value_type, version_nodes(data, children_at, node_end)))
        at = (node_end + 3) & ~3
    return nodes


def dotted(high, low):
    return f"{high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}"


def check_version(path, tools):
    data = tools.raw(path, RT_VERSION, 1)
    if data is None:
        return ["no version block 1"]
    roots = version_nodes(data)
    if not roots or roots[0][0] != "VS_VERSION_INFO":
        return ["version block 1 is not a VS_VERSION_INFO"]
    _, fixed, _, children = roots[0]
    problems = []
    if len(fixed) < 52 or struct.unpack_from("<I", fixed, 0)[0] != 0xFEEF04BD:
        problems.append("no fixed file information")
    else:
        file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", fixed, 8)
        for label, found in (("file", dotted(file_ms, file_ls)), ("product", dotted(product_ms, product_ls))):
            print(f"fixed {label} version {found}")
            if found != PROGRAM_VERSION:
                problems.append(f"fixed {label} version {found}, expected {PROGRAM_VERSION}")

    strings = {}
    for key, _, _, tables in children:
        if key == "StringFileInfo":
            for _, _, _, entries in tables:
                for name, value, _, _ in entries:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    for name in sorted(strings):
        print(f"string {name}: {strings[name]!r}")
    expected = {"InternalName": PROGRAM_FILE, "OriginalFilename": PROGRAM_FILE,
                "FileVersion": PROGRAM_VERSION, "ProductVersion": PROGRAM_VERSION}
    for name, value in expected.items():
        if strings.get(name) != value:
            problems.append(f"{name} is {strings.get(name)!r}, expected {value!r}")
    for name in ("CompanyName", "FileDescription", "ProductName"):
        if not strings.get(name):
            problems.append(f"{name} is missing or empty")
    return problems


# Manifest 1 ---------------------------------------------------------------

def check_manifest(path, tools):
    data = tools.raw(path, RT_MANIFEST, 1)
    if data is None:
        return ["no manifest 1"]
    try:
        root = ElementTree.fromstring(data)
    except ElementTree.ParseError as error:
        return [f"manifest 1 is not well-formed XML: {error}"]
    levels = [element for element in root.iter() if element.tag.split("}")[-1] == "requestedExecutionLevel"]
    if len(levels) != 1:
        return [f"{len(levels)} requestedExecutionLevel elements, expected 1"]
    level = levels[0].get("level")
    ui_access = levels[0].get("uiAccess")
    print(f"requestedExecutionLevel level={level!r} uiAccess={ui_access!r}")
    problems = []
    if level != "asInvoker":
        problems.append(f"execution level {level!r}, expected 'asInvoker'")
    if ui_access != "false":
        problems.append(f"uiAccess {ui_access!r}, expected 'false'")
    return problems


# Dialog 100 ---------------------------------------------------------------

class TemplateReader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, form):
        values = struct.unpack_from("<" + form, self.data, self.at)
        self.at += struct.calcsize("<" + form)
        return values if len(values) > 1 else values[0]

    def string(self):
        end = self.at
        while self.data[end:end + 2] != b"\0\0":
            end += 2
        text = self.data[self.at:end].decode("utf-16-le")
        self.at = end + 2
        return text

    def string_or_ordinal(self):
        """A string, an ordinal (an int), or None for an empty field."""
        (first,) = struct.unpack_from("<H", self.data, self.at)
        if first == 0xFFFF:
            self.at += 2
            return self.take("H")
        text = self.string()
        return text if text else None

    def align(self):
        self.at = (self.at + 3) & ~3


def read_dialog_ex(data):
    r = TemplateReader(data)
    version, signature = r.take("HH")
    if (version, signature) != (1, 0xFFFF):
        raise ValueError("not an extended dialog template")
    _, ex_style, style, items, x, y, cx, cy = r.take("IIIHhhhh")
    dialog = {"style": style, "exStyle": ex_style, "rect": (x, y, cx, cy),
              "menu": r.string_or_ordinal(), "class": r.string_or_ordinal(), "caption": r.string()}
    if style & (DS_SETFONT | DS_FIXEDSYS):
        dialog["pointSize"], _, _, _ = r.take("HHBB")
        dialog["font"] = r.string()
    controls = []
    for _ in range(items):
        r.align()
        _, c_ex_style, c_style, cx_, cy_, cw, ch, control_id = r.take("IIIhhhhI")
        kind = r.string_or_ordinal()
        text = r.string_or_ordinal()
        extra = r.take("H")
        r.at += extra
        if isinstance(kind, str):
            kind = {"button": BUTTON_CLASS, "static": STATIC_CLASS}.get(kind.lower(), kind)
        controls.append({"kind": kind, "text": text, "id": control_id & 0xFFFF, "rect": (cx_, cy_, cw, ch),
                         "style": c_style, "exStyle": c_ex_style})
    dialog["controls"] = controls
    return dialog


# (kind, id, text, rect, style type mask, style type, flags that must be set)
ABOUT_CONTROLS = [
    (STATIC_CLASS, NO_ID, ICON_ID, (14, 14, 21, 20), SS_TYPEMASK, SS_ICON, 0),
    (STATIC_CLASS, NO_ID, "Tarrow_WDT_Utility, Version 1.0 x64", (42, 14, 143, 8), SS_TYPEMASK, SS_LEFT,
     SS_NOPREFIX),
    (STATIC_CLASS, NO_ID, re.compile(r"^[^\n]*\b2018/02/12\b[^\n]*$"), (42, 26, 114, 8), SS_TYPEMASK, SS_LEFT, 0),
    (BUTTON_CLASS, IDOK, "OK", (136, 41, 50, 14), BS_TYPEMASK, BS_DEFPUSHBUTTON, WS_TABSTOP),
]


def check_about_dialog(path, tools):
    data = tools.raw(path, RT_DIALOG, ABOUT_DIALOG_ID)
    if data is None:
        return [f"no dialog {ABOUT_DIALOG_ID}"]
    try:
        dialog = read_dialog_ex(data)
    except (ValueError, struct.error, UnicodeDecodeError) as error:
        return [f"dialog {ABOUT_DIALOG_ID} cannot be read: {error}"]
    print(f"caption {dialog['caption']!r}, rect {dialog['rect']}, style 0x{dialog['style']:08X}, "
          f"font {dialog.get('pointSize')} {dialog.get('font')!r}")
    problems = []
    expected = {"caption": "About Tarrow_WDT_Utility", "rect": (0, 0, 193, 62), "style": ABOUT_STYLE,
                "exStyle": 0, "menu": None, "class": None, "pointSize": 8, "font": "MS Shell Dlg"}
    def shown(key, value):
        return f"0x{value:08X}" if key.endswith("tyle") and isinstance(value, int) else repr(value)

    for key, value in expected.items():
        if dialog.get(key) != value:
            problems.append(f"{key} is {shown(key, dialog.get(key))}, expected {shown(key, value)}")

    controls = dialog["controls"]
    if len(controls) != len(ABOUT_CONTROLS):
        problems.append(f"{len(controls)} controls, expected {len(ABOUT_CONTROLS)}")
    for index, (control, want) in enumerate(zip(controls, ABOUT_CONTROLS)):
        kind, control_id, text, rect, type_mask, style_type, flags = want
        print(f"  control {index}: class {control['kind']!r} id {control['id']} text {control['text']!r} "
              f"at {control['rect']} style 0x{control['style']:08X}")
        label = f"control {index}"
        if control["kind"] != kind:
            problems.append(f"{label} is of class {control['kind']!r}, expected 0x{kind:X}")
        if control["id"] != control_id:
            problems.append(f"{label} has id {control['id']}, expected {control_id}")
        matches = text.match(control["text"] or "") if hasattr(text, "match") else control["text"] == text
        if not matches:
            problems.append(f"{label} text {control['text']!r}, expected {getattr(text, 'pattern', text)!r}")
        if control["rect"] != rect:
            problems.append(f"{label} at {control['rect']}, expected x, y, width, height {rect}")
        style = control["style"]
        if style & type_mask != style_type:
            problems.append(f"{label} style type 0x{style & type_mask:X}, expected 0x{style_type:X}")
        if style & (WS_CHILD | WS_VISIBLE | WS_DISABLED | flags) != WS_CHILD | WS_VISIBLE | flags:
            problems.append(f"{label} style 0x{style:08X} lacks WS_CHILD, WS_VISIBLE or 0x{flags:X}, "
                            f"or is disabled")
    return problems


CHECKS = {
    "icon": check_icon,
    "string": check_string,
    "version": check_version,
    "manifest": check_manifest,
    "about_dialog": check_about_dialog,
}


def run(check, path, tools):
    if not os.path.isfile(path):
        return [f"{path} does not exist (build it first)"]
    return CHECKS[check](path, tools)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("check", choices=sorted(CHECKS))
    parser.add_argument("file")
    parser.add_argument("--wrestool", required=True)
    parser.add_argument("--icotool", required=True)
    args = parser.parse_args()
    for tool in (args.wrestool, args.icotool):
        if not tool or not os.path.isfile(tool):
            print(f"FAIL: {tool or 'a tool'} is missing; install icoutils (wrestool, icotool)")
            return 1

    print(f"{args.check} of {args.file}")
    problems = run(args.check, args.file, Tools(args.wrestool, args.icotool))
    return report(problems)


if __name__ == "__main__":
    sys.exit(main())
