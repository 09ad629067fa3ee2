#!/usr/bin/python3
"""Shows that check_msi.py catches broken packages: the real MSI must pass,
then MSIs built with one fault each (from an altered WiX source, or with
the finished database changed by msibuild) must draw the matching
complaint.

usage: msi_checker_detects_faults.py (the arguments of check_msi.py)
           --provider DLL --make-msi SCRIPT --msibuild MSIBUILD
           -- (the inputs of make_msi.py: --wxs FILE -D ... --wixl ...)
"""

import contextlib
import io
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "harness"))
import check_msi as msi_checker  # noqa: E402
from complaints import expect_complaints  # noqa: E402


def edit(text, old, new):
    if old not in text:
        raise SystemExit(f"FAIL: the WiX source no longer holds {old!r}; update this case")
    return text.replace(old, new, 1)


def cases():
    """(what is shown, source edits [(old, new)], msibuild queries, complaints)."""
    library = '<File Id="Library" Source="$(var.StageX64)/bin/Tarrow_WDT.dll" KeyPath="yes"/>'
    return [
        ("the simulated provider beside the library is refused",
         [(library, library + '<File Id="Provider" Source="$(var.Provider)"/>')], [],
         ("unexpected file inpoutx64.dll", "a provider by name: inpoutx64.dll")),
        ("a provider under another name is found by its exports",
         [(library, library + '<File Id="Provider" Name="helper.dll" Source="$(var.Provider)"/>')], [],
         ("helper.dll exports the port-I/O provider's functions",)),
        ("a component that is not 64-bit is named",
         [('<Component Id="Utility" Guid="456B8ED5-5DC2-41BE-A55A-0B8EC7BBBFAC" Win64="yes">',
           '<Component Id="Utility" Guid="456B8ED5-5DC2-41BE-A55A-0B8EC7BBBFAC" Win64="no">')], [],
         ("component Utility is not 64-bit",)),
        ("a service installed without KEEPALIVE's condition is refused",
         [], ["UPDATE Component SET Condition = '' WHERE Component = 'KeepAliveService'"],
         ("whose condition is '', not KEEPALIVE",)),
        ("a missing file is named",
         [('<File Id="CSharpSample" Source="$(var.CSharpDir)/TarrowWdtSample.cs"/>', '')], [],
         ("missing csharp/TarrowWdtSample.cs",)),
        ("the x64 library in lib\\x86 is refused",
         [('Source="$(var.StageX86)/bin/Tarrow_WDT.dll"', 'Source="$(var.StageX64)/bin/Tarrow_WDT.dll"')], [],
         ("lib/x86/Tarrow_WDT.dll differs", "lib/x86/Tarrow_WDT.dll: machine")),
        ("a service that starts on demand is refused",
         [('Start="auto" ErrorControl', 'Start="demand" ErrorControl')], [],
         ("ServiceInstall StartType is '3', expected '2'",)),
        ("a check after the service has started is refused",
         [('Sequence="4002"', 'Sequence="5950"')], [],
         ("the check must run after InstallFiles",)),
        ("a check run as the installing user is refused",
         [('Execute="deferred" Impersonate="no"', 'Execute="deferred" Impersonate="yes"')], [],
         ("is not a deferred, not impersonated DLL action",)),
        ("an uninstall stop after StopServices is refused",
         [('Sequence="1853"', 'Sequence="1950"')], [],
         ("the stop must run after InstallInitialize",)),
        ("an uninstall stop whose failure is ignored is refused",
         [('DllEntry="StopKeepAliveService"\n                  Execute="deferred" Impersonate="no" Return="check"',
           'DllEntry="StopKeepAliveService"\n                  Execute="deferred" Impersonate="no" Return="ignore"')], [],
         ("StopKeepAliveService (type 3137) is not a deferred",)),
        ("an uninstall stop that runs on install too is refused",
         [('Sequence="1853">$$KeepAliveService = 2 AND ?KeepAliveService = 3',
           'Sequence="1853">$$KeepAliveService = 2 OR $$KeepAliveService = 3')], [],
         ("StopKeepAliveService runs under '$KeepAliveService = 2 OR",)),
        ("a restart that is no rollback action is named",
         [], ["UPDATE CustomAction SET Type = 3073 WHERE Action = 'StartKeepAliveServiceAgain'"],
         ("no rollback action is handed",)),
        ("an event message file as a plain string is refused",
         [], ["UPDATE Registry SET Value = '[#KeepAliveProgram]' WHERE Registry = 'EventMessageFile'"],
         ("EventMessageFile is '[#KeepAliveProgram]'",)),
        ("KEEPALIVE not stored for upgrades is named",
         [('Name="KeepAliveOptions" Type="string" Value="[KEEPALIVE]"/>', 'Name="KeepAliveOptions" Type="string" Value="[ProductVersion]"/>')], [],
         ("KEEPALIVE is not stored by the service's component",)),
        ("a downgrade that is not refused is named",
         [], ["DELETE FROM `LaunchCondition`"],
         ("no launch condition with a message refuses the install",)),
    ]


def build(args, inputs, wxs_text, out_dir, version, queries=()):
    """make_msi.py with the given source text; returns the MSI's path."""
    wxs = os.path.join(out_dir, "variant.wxs")
    with open(wxs, "w") as f:
        f.write(wxs_text)
    inputs = list(inputs) + ["-D", f"Provider={os.path.abspath(args.provider)}"]
    inputs[inputs.index("--wxs") + 1] = wxs
    msi = os.path.join(out_dir, f"Tarrow_WDT-{version}-x64.msi")
    subprocess.run([sys.executable, args.make_msi, *inputs, "--version", version, "--out", msi], check=True)
    for query in queries:
        subprocess.run([args.msibuild, msi, "-q", query], check=True)
    return msi


def problems_of(msi, ctx, args):
    with contextlib.redirect_stdout(io.StringIO()):
        return msi_checker.check_package(msi, ctx, args.msiinfo, args.msiextract)


def main():
    argv = sys.argv[1:]
    split = argv.index("--")
    parser = msi_checker.argument_parser(__doc__)
    parser.add_argument("--provider", required=True, help="the simulated provider DLL")
    parser.add_argument("--make-msi", required=True)
    parser.add_argument("--msibuild", default="msibuild")
    args = parser.parse_args(argv[:split])
    inputs = argv[split + 1:]
    ctx = msi_checker.context_from(args)
    with open(inputs[inputs.index("--wxs") + 1]) as f:
        source = f.read()

    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        baseline = problems_of(args.msi, ctx, args)
        if baseline:
            print("FAIL: the unchanged MSI must pass first:")
            for problem in baseline:
                print(f"  {problem}")
            return 1

        for shown, edits, queries, complaints in cases():
            out_dir = os.path.join(scratch, "variant")
            os.makedirs(out_dir)
            text = source
            for old, new in edits:
                text = edit(text, old, new)
            problems = problems_of(build(args, inputs, text, out_dir, args.version, queries), ctx, args)
            failures += expect_complaints(shown, problems, complaints)
            shutil.rmtree(out_dir)

        out_dir = os.path.join(scratch, "other-version")
        os.makedirs(out_dir)
        other = build(args, inputs, source, out_dir, "1.0.99")
        if any("ProductVersion is 1.0.99" in p for p in problems_of(other, ctx, args)):
            print("ok: a package of another version is refused")
        else:
            failures += 1
            print("FAIL: a package of another version passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
