#!/usr/bin/python3
"""The MSI's size, and how long a silent install and an uninstall take
under Wine, with and without the keep-alive service, in a fresh prefix.
Prints figures only; nothing is asserted.

usage: msi_bench.py --build DIR [--rounds N]     (DIR: an x64 build with the MSI)
"""

import argparse
import glob
import os
import shutil
import statistics
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "harness"))
from wine_prefix import MSI_SUCCESS, WinePrefix  # noqa: E402

INSTALL_DIR = r"C:\Program Files\Tarrow_WDT"
BOARD_STATE = r"C:\board\board.state"
KEEPALIVE = r"--timeout 5m --disable-on-exit"


def timed_msiexec(prefix, log, *args):
    status, text = prefix.msiexec(*args, log=log)
    if status != MSI_SUCCESS:
        tail = "\n".join(text.splitlines()[-40:])
        raise SystemExit(f"msi_bench: msiexec {' '.join(args)} ended with status {status}\n{tail}")
    return prefix.last_seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    packages = glob.glob(os.path.join(build, "Tarrow_WDT-*-x64.msi"))
    if len(packages) != 1:
        raise SystemExit(f"msi_bench: expected one MSI in {build}, found {packages}")
    msi = packages[0]
    work = os.path.join(build, "msi-bench")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    size = os.path.getsize(msi)
    print(f"{os.path.basename(msi)}: {size} bytes ({size / 1024:.0f} KiB)")
    started = time.monotonic()
    with WinePrefix(os.path.join(work, "prefix")) as prefix:
        print(f"fresh Wine prefix: {time.monotonic() - started:.1f} s (not counted in the figures)")
        log = os.path.join(work, "msiexec.log")
        package = WinePrefix.windows_path(msi)
        # The service needs a board: the simulated provider where the
        # vendor's would go, told where its board lives.
        os.makedirs(prefix.unix_path(r"C:\board"))
        prefix.run(os.path.join(build, "bin", "SimBoard_Tool.exe"), "show",
                   env={"TARROW_SIMBOARD_STATE": BOARD_STATE})

        figures = {}
        for kind, properties in (("without KEEPALIVE", ()), ("with KEEPALIVE (service started)",
                                                              (f"KEEPALIVE={KEEPALIVE}",))):
            installs, removals = [], []
            for _ in range(args.rounds):
                folder = prefix.unix_path(INSTALL_DIR)
                if properties:
                    os.makedirs(folder, exist_ok=True)
                    shutil.copy(os.path.join(build, "provider", "inpoutx64.dll"), folder)
                    with open(os.path.join(folder, "SimBoard.statepath"), "w") as f:
                        f.write(BOARD_STATE)
                installs.append(timed_msiexec(prefix, log, "/i", package, "/qn", *properties))
                for name in ("inpoutx64.dll", "SimBoard.statepath"):
                    if os.path.exists(os.path.join(folder, name)):
                        os.remove(os.path.join(folder, name))
                removals.append(timed_msiexec(prefix, log, "/x", package, "/qn"))
            figures[kind] = (installs, removals)

    print(f"msiexec /qn under Wine, median of {args.rounds} (min to max):")
    for kind, (installs, removals) in figures.items():
        for what, times in (("install", installs), ("uninstall", removals)):
            print(f"  {what:9} {kind:34} {statistics.median(times):5.2f} s "
                  f"({min(times):.2f} to {max(times):.2f})")
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
