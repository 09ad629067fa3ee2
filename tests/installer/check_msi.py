#!/usr/bin/python3
"""Reads the MSI's tables with msiinfo and its files with msiextract, and
checks them against what the package must be: the files of each feature
and nothing else, byte for byte the release build's; 64-bit components; no
port-I/O provider under any name; the keep-alive service, its event source
and its options check only under KEEPALIVE's condition, registered as
`Tarrow_WDT_Cli service install` registers it; an uninstall that stops
the service as `service uninstall` does; upgrades that keep KEEPALIVE and
refuse a downgrade.

usage: check_msi.py --msi FILE --version X.Y.Z --source DIR --stage-x64 DIR
           --stage-x86 DIR [--msiinfo MSIINFO] [--msiextract MSIEXTRACT]

Exits 0 when the package is right, 1 when it is not.
"""

import argparse
import filecmp
import os
import re
import subprocess
import sys
import tempfile
from dataclasses import dataclass

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "binaries"))
import check_pe_binary as pe_checker  # noqa: E402

INSTALL_FOLDER = ("[ProgramFiles64Folder]", "Tarrow_WDT")
TOOL = "Tarrow_WDT_Cli.exe"

# Installed path (under Program Files\Tarrow_WDT) -> feature, where the
# bytes come from ("x64"/"x86" staged release install, or "source"), the
# file there, and the machine of a binary.
@dataclass(frozen=True)
class Expected:
    feature: str
    origin: str
    path: str
    width: str = ""


EXPECTED_FILES = {
    "Tarrow_WDT.dll": Expected("Programs", "x64", "bin/Tarrow_WDT.dll", "x64"),
    "Tarrow_WDT_Utility.exe": Expected("Programs", "x64", "bin/Tarrow_WDT_Utility.exe", "x64"),
    TOOL: Expected("Programs", "x64", f"bin/{TOOL}", "x64"),
    "README.md": Expected("Programs", "source", "README.md"),
    "include/Tarrow_WDT.h": Expected("SDK", "source", "DLL_source/Tarrow_WDT.h"),
    "lib/x64/Tarrow_WDT.lib": Expected("SDK", "x64", "lib/Tarrow_WDT.lib"),
    "lib/x64/libTarrow_WDT.dll.a": Expected("SDK", "x64", "lib/libTarrow_WDT.dll.a"),
    "lib/x64/Tarrow_WDT.def": Expected("SDK", "source", "DLL_source/Tarrow_WDT.def"),
    "lib/x86/Tarrow_WDT.dll": Expected("SDK", "x86", "bin/Tarrow_WDT.dll", "x86"),
    "lib/x86/Tarrow_WDT.lib": Expected("SDK", "x86", "lib/Tarrow_WDT.lib"),
    "lib/x86/libTarrow_WDT.dll.a": Expected("SDK", "x86", "lib/libTarrow_WDT.dll.a"),
    "lib/x86/Tarrow_WDT.def": Expected("SDK", "source", "DLL_source/Tarrow_WDT.def"),
    "csharp/TarrowWdt.cs": Expected("SDK", "source", "installer/csharp/TarrowWdt.cs"),
    "csharp/TarrowWdtSample.cs": Expected("SDK", "source", "installer/csharp/TarrowWdtSample.cs"),
}

# Custom action type bits (Windows Installer's msidbCustomActionType*).
CA_DLL_IN_BINARY = 1
CA_SET_PROPERTY = 51
CA_BASE_MASK = 0x3F
CA_CONTINUE = 0x40
CA_ROLLBACK = 0x100
CA_IN_SCRIPT = 0x400
CA_NO_IMPERSONATE = 0x800
COMPONENT_64BIT = 0x100
SERVICE_OWN_PROCESS = 0x10
SERVICE_AUTO_START = 2
SERVICE_ERROR_NORMAL = 1
CONTROL_START_ON_INSTALL = 0x1
CONTROL_STOP_ON_UNINSTALL = 0x20
CONTROL_DELETE_ON_UNINSTALL = 0x80
LOCATOR_64BIT = 0x10
UPGRADE_ONLY_DETECT = 0x2
UPGRADE_MAX_INCLUSIVE = 0x200
EVENT_TYPES = 7  # error, warning, information
HKLM = 2


# ---- reading ----------------------------------------------------------------

class Database:
    def __init__(self, msiinfo, path):
        self.msiinfo, self.path = msiinfo, path
        self._tables = {}

    def rows(self, table):
        """Rows as dicts by column name; [] for a table the MSI lacks."""
        if table not in self._tables:
            result = subprocess.run([self.msiinfo, "export", self.path, table], stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, text=True)
            lines = result.stdout.splitlines() if result.returncode == 0 else []
            columns = lines[0].split("\t") if lines else []
            self._tables[table] = [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]
        return self._tables[table]

    def by_key(self, table, column):
        return {row[column]: row for row in self.rows(table)}


def wide_literals(header, name):
    """The text of `const wchar_t name[] = L"..." L"...";` in a C++ header."""
    with open(header) as f:
        text = f.read()
    match = re.search(rf"\b{name}\[\]\s*=\s*((?:\s*L\"(?:[^\"\\]|\\.)*\")+)\s*;", text)
    if not match:
        raise SystemExit(f"FAIL: {name} not found in {header}")
    return "".join(re.findall(r'L"((?:[^"\\]|\\.)*)"', match.group(1)))


def long_name(default_dir):
    """The target name of a Directory or File name column (short|long)."""
    target = default_dir.split(":")[0]
    return target.split("|")[-1]


def folder_path(directories, key):
    """A directory as names from the root; standard folders by [Id]."""
    names = []
    while key and key != "TARGETDIR":
        row = directories[key]
        name = long_name(row["DefaultDir"])
        if name != ".":
            names.append(name)
        elif key.endswith("Folder"):
            names.append(f"[{key}]")
        key = row["Directory_Parent"]
    return tuple(reversed(names))


# ---- the checks; each returns a list of problems ----------------------------------

def check_identity(db, ctx):
    problems = []
    expected_name = f"Tarrow_WDT-{ctx.version}-x64.msi"
    if os.path.basename(db.path) != expected_name:
        problems.append(f"the package is named {os.path.basename(db.path)}, expected {expected_name}")
    properties = {row["Property"]: row["Value"] for row in db.rows("Property")}
    if properties.get("ProductVersion") != ctx.version:
        problems.append(f"ProductVersion is {properties.get('ProductVersion')}, expected {ctx.version}")
    if properties.get("ALLUSERS") != "1":
        problems.append("ALLUSERS is not 1: the install must be per machine")
    summary = {row["PropertyId"]: row["Value"] for row in db.rows("_SummaryInformation")}
    if not summary.get("7", "").startswith("x64;"):
        problems.append(f"the summary's platform is {summary.get('7')!r}, expected x64")
    return problems


def installed_files(db):
    """[(path under the install folder, file row, component row)]"""
    directories = db.by_key("Directory", "Directory")
    components = db.by_key("Component", "Component")
    found = []
    for row in db.rows("File"):
        component = components[row["Component_"]]
        folder = folder_path(directories, component["Directory_"])
        path = "/".join(folder[len(INSTALL_FOLDER):] + (long_name(row["FileName"]),))
        if folder[:len(INSTALL_FOLDER)] != INSTALL_FOLDER:
            path = "\\".join(folder + (long_name(row["FileName"]),))
        found.append((path, row, component))
    return found


def check_files(db, ctx, extracted):
    problems = []
    features = {}
    for row in db.rows("FeatureComponents"):
        features.setdefault(row["Component_"], set()).add(row["Feature_"])
    seen = {}
    for path, row, component in installed_files(db):
        seen.setdefault(path, []).append(component)
        expected = EXPECTED_FILES.get(path)
        if expected is None:
            problems.append(f"unexpected file {path} (component {component['Component']})")
            continue
        in_features = features.get(component["Component"], set())
        if in_features != {expected.feature}:
            problems.append(f"{path} is in feature(s) {sorted(in_features)}, expected {expected.feature}")
    problems += [f"missing {path}" for path in sorted(set(EXPECTED_FILES) - set(seen))]
    # Only the tool comes twice, from components that never install together.
    for path, owners in sorted(seen.items()):
        if len(owners) > 1 and path != TOOL:
            problems.append(f"{path} is installed by {len(owners)} components")
    tool_owners = seen.get(TOOL, [])
    conditions = sorted(c["Condition"] for c in tool_owners)
    if len(tool_owners) > 1 and conditions != ["KEEPALIVE", "NOT KEEPALIVE"]:
        problems.append(f"{TOOL} comes from components with conditions {conditions}, "
                        f"expected exactly KEEPALIVE and NOT KEEPALIVE")

    for path, expected in EXPECTED_FILES.items():
        packed = os.path.join(extracted, "Tarrow_WDT", *path.split("/"))
        if not os.path.isfile(packed):
            if path in seen:
                problems.append(f"{path} is listed but not in the package's cabinet")
            continue
        origin = {"x64": ctx.stage_x64, "x86": ctx.stage_x86, "source": ctx.source}[expected.origin]
        if not filecmp.cmp(packed, os.path.join(origin, expected.path), shallow=False):
            problems.append(f"{path} differs from the release file {expected.origin}:{expected.path}")
        if expected.width:
            kind = "client" if path.endswith(".exe") else "library"
            problems += [f"{path}: {p}" for p in pe_checker.run("machine", kind, packed, expected.width)]
    return problems


def provider_exports(path):
    """True when a file is a PE image exporting the port-I/O provider's functions."""
    pefile = pe_checker.load_pefile()
    try:
        image = pefile.PE(path, fast_load=True)
        image.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_EXPORT"]])
    except pefile.PEFormatError:
        return False
    exports = getattr(image, "DIRECTORY_ENTRY_EXPORT", None)
    names = {symbol.name.decode() for symbol in exports.symbols if symbol.name} if exports else set()
    return bool(names & pe_checker.PROVIDER_EXPORTS)


def check_no_provider(db, extracted, scratch):
    """The vendor's provider is never packaged, nor the simulated one, under
    any name: in the files or in the Binary table."""
    problems = [f"a provider by name: {path}" for path, _, _ in installed_files(db)
                if re.match(r"inpout(32|x64)\.dll$", path.rsplit("/", 1)[-1], re.I)]
    for root, _, names in os.walk(extracted):
        for name in names:
            path = os.path.join(root, name)
            if provider_exports(path):
                problems.append(f"{os.path.relpath(path, extracted)} exports the port-I/O provider's functions")
    for row in db.rows("Binary"):
        stream = os.path.join(scratch, f"binary-{row['Name']}")
        with open(stream, "wb") as out:
            subprocess.run([db.msiinfo, "extract", db.path, f"Binary.{row['Name']}"], stdout=out, check=False)
        if provider_exports(stream):
            problems.append(f"Binary {row['Name']} exports the port-I/O provider's functions")
    return problems


def check_components(db):
    return [f"component {row['Component']} is not 64-bit (attributes {row['Attributes']})"
            for row in db.rows("Component") if not int(row["Attributes"]) & COMPONENT_64BIT]


def service_component(db):
    """The component that carries the tool and installs the service, or None."""
    rows = db.rows("ServiceInstall")
    return db.by_key("Component", "Component").get(rows[0]["Component_"]) if rows else None


def check_service(db, ctx):
    problems = []
    rows = db.rows("ServiceInstall")
    components = db.by_key("Component", "Component")
    files = db.by_key("File", "File")
    if len(rows) != 1:
        return [f"{len(rows)} ServiceInstall rows, expected the keep-alive's only"]
    for row in rows:
        component = components[row["Component_"]]
        if component["Condition"] != "KEEPALIVE":
            problems.append(f"ServiceInstall {row['ServiceInstall']} is in component {component['Component']} "
                            f"whose condition is {component['Condition']!r}, not KEEPALIVE")
        key_file = files.get(component["KeyPath"])
        if not key_file or long_name(key_file["FileName"]) != TOOL:
            problems.append(f"the service's program (key file of {component['Component']}) is not {TOOL}")
        wanted = {"Name": ctx.service_name, "DisplayName": ctx.display_name, "Description": ctx.description,
                  "ServiceType": str(SERVICE_OWN_PROCESS), "StartType": str(SERVICE_AUTO_START),
                  "ErrorControl": str(SERVICE_ERROR_NORMAL), "StartName": "LocalSystem",
                  "Arguments": "service run [KEEPALIVE]", "Password": ""}
        problems += [f"ServiceInstall {column} is {row.get(column)!r}, expected {value!r}"
                     for column, value in wanted.items() if row.get(column) != value]

    controls = [row for row in db.rows("ServiceControl") if row["Name"] == ctx.service_name]
    needed = CONTROL_START_ON_INSTALL | CONTROL_STOP_ON_UNINSTALL | CONTROL_DELETE_ON_UNINSTALL
    if not any(int(row["Event"]) & needed == needed and row["Component_"] == rows[0]["Component_"]
               for row in controls):
        problems.append("no ServiceControl in the service's component starts it on install and stops "
                        "and removes it on uninstall")
    return problems


def check_tool_without_service(db):
    """With no KEEPALIVE the tool still installs, from its own component."""
    service = service_component(db)
    others = [c for path, _, c in installed_files(db) if path == TOOL and (not service or c is not service)]
    if len(others) != 1:
        return [f"{len(others)} components install {TOOL} without the service, expected one"]
    if others[0]["Condition"] != "NOT KEEPALIVE":
        return [f"component {others[0]['Component']} installs {TOOL} under condition "
                f"{others[0]['Condition']!r}, expected NOT KEEPALIVE"]
    return []


def check_event_source(db, ctx):
    service = service_component(db)
    if service is None:
        return ["no service component to hold the event source"]
    key = rf"SYSTEM\CurrentControlSet\Services\EventLog\Application\{ctx.service_name}"
    wanted = {"EventMessageFile": f"#%[#{service['KeyPath']}]", "TypesSupported": f"#{EVENT_TYPES}"}
    found = {row["Name"]: row for row in db.rows("Registry") if row["Key"] == key}
    problems = []
    for name, value in wanted.items():
        row = found.get(name)
        if row is None:
            problems.append(f"no registry value {name} under {key}")
            continue
        if row["Value"] != value:
            problems.append(f"{name} is {row['Value']!r}, expected {value!r} (#% expandable, # a number)")
        if row["Root"] != str(HKLM) or row["Component_"] != service["Component"]:
            problems.append(f"{name} is not written to HKLM by the service's component")
    return problems


def sequence_of(db, action):
    rows = db.by_key("InstallExecuteSequence", "Action")
    return (int(rows[action]["Sequence"]), rows[action]["Condition"]) if action in rows else (None, None)


def check_options_check(db):
    """The tool judges KEEPALIVE after its files are in place and before the
    service is registered, as LocalSystem, and a refusal fails the install."""
    service = service_component(db)
    if service is None:
        return ["no service component whose options could be checked"]
    actions = db.by_key("CustomAction", "Action")
    command = f'"[#{service["KeyPath"]}]" service check [KEEPALIVE]'
    feeders = [a for a in actions.values()
               if int(a["Type"]) & CA_BASE_MASK == CA_SET_PROPERTY and a["Target"] == command]
    if not feeders:
        return [f"no custom action sets a deferred action's data to {command}"]
    problems = []
    check = actions.get(feeders[0]["Source"])
    if check is None:
        return [f"the check's data goes to {feeders[0]['Source']}, which is no custom action"]
    kind = int(check["Type"])
    if kind & 0x7 != CA_DLL_IN_BINARY or not kind & CA_IN_SCRIPT or not kind & CA_NO_IMPERSONATE \
            or kind & CA_CONTINUE:
        problems.append(f"{check['Action']} (type {kind}) is not a deferred, not impersonated DLL action "
                        f"whose failure counts")
    installed = f"${service['Component']} = 3"
    files, _ = sequence_of(db, "InstallFiles")
    feed, feed_condition = sequence_of(db, feeders[0]["Action"])
    run, run_condition = sequence_of(db, check["Action"])
    register, _ = sequence_of(db, "InstallServices")
    start, _ = sequence_of(db, "StartServices")
    if None in (files, feed, run, register, start) or not files < feed < run < min(register, start):
        problems.append(f"the check must run after InstallFiles ({files}) and before InstallServices "
                        f"({register}) and StartServices ({start}), its data set first: data at {feed}, "
                        f"check at {run}")
    for action, condition in ((feeders[0]["Action"], feed_condition), (check["Action"], run_condition)):
        if condition != installed:
            problems.append(f"{action} runs under {condition!r}, expected {installed!r} "
                            f"(only while the service's component installs)")
    return problems


def check_uninstall_stop(db, ctx):
    """Before the uninstall stops and removes the service, the installed tool
    stops it as `service uninstall` does, as LocalSystem, and a stop whose
    last write was not made fails the uninstall; its rollback starts the
    service again. Only where the service's component is installed and goes."""
    service = service_component(db)
    if service is None:
        return ["no service component whose service could be stopped"]
    actions = db.by_key("CustomAction", "Action")
    folder = service["Directory_"]
    command = f'"[{folder}]{TOOL}" service stop'
    going = f"${service['Component']} = 2 AND ?{service['Component']} = 3"

    def fed_with(target):
        """(data action, the deferred action it feeds) for a data value, or (None, None)."""
        for a in actions.values():
            if int(a["Type"]) & CA_BASE_MASK == CA_SET_PROPERTY and a["Target"] == target:
                return a, actions.get(a["Source"])
        return None, None

    problems = []
    feeder, stop = fed_with(command)
    if stop is None:
        return [f"no custom action hands {command!r} to a deferred action"]
    kind = int(stop["Type"])
    if kind & 0x7 != CA_DLL_IN_BINARY or not kind & CA_IN_SCRIPT or not kind & CA_NO_IMPERSONATE \
            or kind & (CA_CONTINUE | CA_ROLLBACK):
        problems.append(f"{stop['Action']} (type {kind}) is not a deferred, not impersonated DLL action "
                        f"whose failure counts")
    restart_feeder, restart = fed_with(ctx.service_name)
    if restart is None or int(restart["Type"]) & (CA_IN_SCRIPT | CA_ROLLBACK) != CA_IN_SCRIPT | CA_ROLLBACK \
            or int(restart["Type"]) & 0x7 != CA_DLL_IN_BINARY:
        problems.append(f"no rollback action is handed {ctx.service_name} to start the service again")
        restart_feeder = restart = None
    initialize, _ = sequence_of(db, "InstallInitialize")
    stop_services, _ = sequence_of(db, "StopServices")
    steps = [(a["Action"],) + sequence_of(db, a["Action"])
             for a in (restart_feeder, restart, feeder, stop) if a is not None]
    at = [sequence for _, sequence, _ in steps]
    if None in at + [initialize, stop_services] or not initialize < min(at) or not max(at) < stop_services \
            or at != sorted(at):
        problems.append(f"the stop must run after InstallInitialize ({initialize}) and before StopServices "
                        f"({stop_services}), each action's data first and the rollback before the stop: "
                        + ", ".join(f"{name} at {sequence}" for name, sequence, _ in steps))
    for name, _, condition in steps:
        if condition != going:
            problems.append(f"{name} runs under {condition!r}, expected {going!r} "
                            f"(only where the service's component is installed and goes)")
    return problems


def check_upgrades(db, ctx):
    problems = []
    properties = {row["Property"]: row["Value"] for row in db.rows("Property")}
    upgrade_code = properties.get("UpgradeCode")
    rows = [row for row in db.rows("Upgrade") if row["UpgradeCode"] == upgrade_code]
    older = [row for row in rows if row["VersionMax"] == ctx.version and not row["VersionMin"]
             and not int(row["Attributes"]) & (UPGRADE_ONLY_DETECT | UPGRADE_MAX_INCLUSIVE)]
    newer = [row for row in rows if row["VersionMin"] == ctx.version and int(row["Attributes"]) & UPGRADE_ONLY_DETECT]
    if not older:
        problems.append("no Upgrade row finds older versions of this product to replace")
    if sequence_of(db, "RemoveExistingProducts")[0] is None:
        problems.append("RemoveExistingProducts is not scheduled: an upgrade would leave two products")
    if not newer:
        problems.append("no Upgrade row detects a newer version")
    else:
        refusals = [row for row in db.rows("LaunchCondition")
                    if row["Condition"] == f"NOT {newer[0]['ActionProperty']}" and row["Description"]]
        if not refusals:
            problems.append(f"no launch condition with a message refuses the install when "
                            f"{newer[0]['ActionProperty']} is set (a downgrade)")

    # KEEPALIVE is remembered by the service's component and read back
    # before the older product goes.
    service = service_component(db)
    stored = [row for row in db.rows("Registry")
              if row["Value"] == "[KEEPALIVE]" and service and row["Component_"] == service["Component"]]
    if not stored:
        return problems + ["KEEPALIVE is not stored by the service's component"]
    locators = [row for row in db.rows("RegLocator")
                if (row["Root"], row["Key"], row["Name"]) == (stored[0]["Root"], stored[0]["Key"], stored[0]["Name"])
                and int(row["Type"] or 0) & LOCATOR_64BIT]
    searches = {row["Signature_"]: row["Property"] for row in db.rows("AppSearch")}
    found_in = searches.get(locators[0]["Signature_"]) if locators else None
    if not found_in:
        return problems + ["no 64-bit registry search reads the stored KEEPALIVE back"]
    restore = [a for a in db.rows("CustomAction")
               if int(a["Type"]) & CA_BASE_MASK == CA_SET_PROPERTY and a["Source"] == "KEEPALIVE"
               and a["Target"] == f"[{found_in}]"]
    search_at, _ = sequence_of(db, "AppSearch")
    removal_at, _ = sequence_of(db, "RemoveExistingProducts")
    restore_at, condition = sequence_of(db, restore[0]["Action"]) if restore else (None, None)
    if restore_at is None or search_at is None or not search_at < restore_at < (removal_at or 0):
        problems.append(f"KEEPALIVE is not set from {found_in} between AppSearch and RemoveExistingProducts")
    elif condition != f"NOT KEEPALIVE AND {found_in}":
        problems.append(f"the stored KEEPALIVE is taken under {condition!r}: one given again must win")
    return problems


# ---- running --------------------------------------------------------------------

@dataclass
class Context:
    version: str
    source: str
    stage_x64: str
    stage_x86: str
    service_name: str
    display_name: str
    description: str


def check_package(msi, ctx, msiinfo="msiinfo", msiextract="msiextract"):
    """All problems of one MSI."""
    db = Database(msiinfo, msi)
    if not db.rows("File"):
        return [f"{msi} has no File table (not an MSI?)"]
    with tempfile.TemporaryDirectory() as scratch:
        extracted = os.path.join(scratch, "files")
        subprocess.run([msiextract, "-C", extracted, msi], stdout=subprocess.DEVNULL, check=True)
        problems = check_identity(db, ctx)
        problems += check_files(db, ctx, extracted)
        problems += check_no_provider(db, extracted, scratch)
    problems += check_components(db)
    problems += check_service(db, ctx)
    problems += check_tool_without_service(db)
    problems += check_event_source(db, ctx)
    problems += check_options_check(db)
    problems += check_uninstall_stop(db, ctx)
    problems += check_upgrades(db, ctx)
    return problems


def argument_parser(description=__doc__):
    parser = argparse.ArgumentParser(description=description.splitlines()[0])
    parser.add_argument("--msi", required=True)
    parser.add_argument("--version", required=True, help="the product's version, X.Y.Z")
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("--stage-x64", required=True, help="the x64 release install the MSI is made from")
    parser.add_argument("--stage-x86", required=True, help="the x86 release install of the library")
    parser.add_argument("--msiinfo", default="msiinfo")
    parser.add_argument("--msiextract", default="msiextract")
    return parser


def context_from(args):
    identity = os.path.join(args.source, "KeepAlive", "ServiceTexts", "ServiceIdentity.h")
    return Context(version=args.version, source=args.source, stage_x64=args.stage_x64, stage_x86=args.stage_x86,
                   service_name=wide_literals(identity, "kServiceName"),
                   display_name=wide_literals(identity, "kServiceDisplayName"),
                   description=wide_literals(identity, "kServiceDescription"))


def tool_version(source):
    with open(os.path.join(source, "ToolBase", "Texts", "CliVersion.h")) as f:
        match = re.search(r'#define\s+TARROW_CLI_VERSION_TEXT\s+"([^"]+)"', f.read())
    return match.group(1) if match else None


def main():
    args = argument_parser().parse_args()
    ctx = context_from(args)
    problems = []
    # One version for the product: the package's and the tool's --version.
    if tool_version(args.source) != args.version:
        problems.append(f"the package's version {args.version} is not the tool's {tool_version(args.source)} "
                        f"(ToolBase/Texts/CliVersion.h)")
    print(f"checking {os.path.basename(args.msi)}: service {ctx.service_name}, version {args.version}")
    problems += check_package(args.msi, ctx, args.msiinfo, args.msiextract)
    return pe_checker.report(problems)


if __name__ == "__main__":
    sys.exit(main())
