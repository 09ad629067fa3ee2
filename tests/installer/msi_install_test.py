#!/usr/bin/python3
"""Installs the MSI under Wine as a fleet tool would, with `msiexec /qn`, in a
fresh Wine prefix of its own, and checks what Windows would show.

  plain      a bad KEEPALIVE fails the install with the tool's message, a
             path outside the ANSI code page kept, and leaves nothing; without
             KEEPALIVE the files, the Start menu shortcut and the uninstall
             registration are there and no service; msiexec /x removes all.
  keepalive  with KEEPALIVE the service runs and waits until the simulated
             provider is put beside the program; then:
             the service is registered as `service install` registers it,
             RUNNING and feeding the board; an upgrade one version higher
             leaves one product and the service running the new file with
             the same options; a downgrade is refused; msiexec /x removes
             the service (stopped by the tool, its last write made), its
             event source, the files and the folder.
  busy_bus   msiexec /x while another program holds the ISA bus: the
             service's last write cannot be made, so the uninstall fails
             with the tool's reason and is rolled back; the service runs
             again and feeds the board once the bus is free.

usage: msi_install_test.py plain|keepalive|busy_bus --msi FILE --version X.Y.Z --source DIR
           --bin DIR --provider DLL --bus-holder EXE --work DIR --make-msi SCRIPT [--msiinfo MSIINFO]
           -- (the inputs of make_msi.py)
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "harness"))
sys.path.insert(0, HERE)
import check_msi  # noqa: E402  (the package's layout and the service's names)
from wine_prefix import MSI_INSTALL_FAILURE, MSI_SUCCESS, WINE_DIR, WinePrefix  # noqa: E402

INSTALL_DIR = r"C:\Program Files\Tarrow_WDT"
PROGRAM = INSTALL_DIR + "\\" + check_msi.TOOL
UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
STORED_OPTIONS = r"HKLM\Software\Tarrow_WDT"
SHORTCUT = "Tarrow_WDT_Utility.lnk"
# Wine puts a per-machine shortcut into the user's Start menu.
START_MENUS = (r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs",
               r"C:\users\{user}\AppData\Roaming\Microsoft\Windows\Start Menu\Programs")
BOARD_STATE = r"C:\board\board.state"
# Real time for the keep-alive, manual time for the board: a second's
# refresh shows within a few seconds, and the board never times out.
KEEPALIVE = r"--timeout 30 --interval 1 --log C:\board\keepalive.log"
TIMEOUT_COUNT = 30
WAIT_SECONDS = 20


class Failed(Exception):
    """A step whose failure makes the rest meaningless."""


class Test:
    def __init__(self, args, prefix):
        self.args, self.prefix = args, prefix
        self.failures = 0
        identity = os.path.join(args.source, "KeepAlive", "ServiceTexts", "ServiceIdentity.h")
        self.service = check_msi.wide_literals(identity, "kServiceName")
        self.display_name = check_msi.wide_literals(identity, "kServiceDisplayName")
        self.description = check_msi.wide_literals(identity, "kServiceDescription")

    # ---- reporting -------------------------------------------------------

    def expect(self, condition, message):
        if condition:
            print(f"ok: {message}")
        else:
            self.failures += 1
            print(f"FAIL: {message}")
        return condition

    def require(self, condition, message, log=None):
        if not self.expect(condition, message):
            if log:
                print("---- msiexec log (end) ----\n" + "\n".join(log.splitlines()[-60:]))
            raise Failed(message)

    # ---- acting as the administrator ----------------------------------------

    def msiexec(self, name, *args):
        log = os.path.join(self.args.work, f"{name}.log")
        status, text = self.prefix.msiexec(*args, log=log)
        print(f"   msiexec {' '.join(args)}: status {status} in {self.prefix.last_seconds:.1f} s")
        return status, text

    def install(self, name, msi, *properties):
        return self.msiexec(name, "/i", WinePrefix.windows_path(msi), "/qn", *properties)

    def product_code(self, msi):
        rows = subprocess.run([self.args.msiinfo, "export", msi, "Property"], stdout=subprocess.PIPE, text=True,
                              check=True).stdout.splitlines()
        return dict(row.split("\t", 1) for row in rows[3:] if "\t" in row)["ProductCode"]

    def build_msi(self, version):
        msi = os.path.join(self.args.work, f"Tarrow_WDT-{version}-x64.msi")
        subprocess.run([sys.executable, self.args.make_msi, *self.args.inputs, "--version", version, "--out", msi],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return msi

    # ---- reading the machine --------------------------------------------------

    def installed_files(self):
        root = self.prefix.unix_path(INSTALL_DIR)
        found = set()
        for folder, _, names in os.walk(root):
            found |= {os.path.relpath(os.path.join(folder, n), root).replace(os.sep, "/") for n in names}
        return found

    def shortcuts(self):
        users = os.listdir(self.prefix.unix_path(r"C:\users"))
        menus = {menu.format(user=user) for menu in START_MENUS for user in users}
        return [self.prefix.unix_path(menu + "\\" + SHORTCUT) for menu in sorted(menus)
                if os.path.isfile(self.prefix.unix_path(menu + "\\" + SHORTCUT))]

    def products(self):
        """{product code: values} of the uninstall entries named Tarrow_WDT."""
        found = {}
        for key in self.prefix.reg_subkeys(UNINSTALL):
            values = self.prefix.reg_values(f"{UNINSTALL}\\{key}") or {}
            if values.get("DisplayName", ("", ""))[1] == "Tarrow_WDT":
                found[key] = values
        return found

    def service_key(self):
        return self.prefix.reg_values(rf"HKLM\System\CurrentControlSet\Services\{self.service}")

    def event_source(self):
        return self.prefix.reg_values(
            rf"HKLM\System\CurrentControlSet\Services\EventLog\Application\{self.service}")

    def keepalive_images(self):
        """(process id, inode, deleted) of each process of this machine that
        maps the installed tool: the keep-alive service, by its file."""
        image = self.prefix.unix_path(PROGRAM)
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/maps") as f:
                    lines = [line for line in f if image in line]
            except OSError:
                continue
            if lines:
                fields = lines[0].split()
                found.append((int(pid), int(fields[4]), lines[0].rstrip().endswith("(deleted)")))
        return found

    def board(self, *command):
        result = self.prefix.run(os.path.join(self.args.bin, "SimBoard_Tool.exe"), *command,
                                 env={"TARROW_SIMBOARD_STATE": BOARD_STATE})
        if result.returncode != 0:
            raise Failed(f"SimBoard_Tool {' '.join(command)}: {result.stderr.strip()}")
        return result.stdout

    def counter(self):
        match = re.search(r"^0xF1\s+0x[0-9A-F]{2}\s+counter (\d+)", self.board("show"), re.M)
        return int(match.group(1)) if match else None

    def wait_for(self, probe, seconds=WAIT_SECONDS):
        deadline = time.monotonic() + seconds
        while True:
            value = probe()
            if value or time.monotonic() > deadline:
                return value
            time.sleep(0.5)

    # ---- what must hold --------------------------------------------------------

    def expect_nothing_installed(self, after):
        self.expect(not os.path.exists(self.prefix.unix_path(INSTALL_DIR)),
                    f"{after}: no folder {INSTALL_DIR}")
        self.expect(not self.shortcuts(), f"{after}: no Start menu shortcut")
        self.expect(not self.products(), f"{after}: no uninstall registration")
        self.expect(self.prefix.service_state(self.service) is None and self.service_key() is None,
                    f"{after}: no service {self.service}")
        self.expect(self.event_source() is None, f"{after}: no event source {self.service}")
        self.expect(self.prefix.reg_values(STORED_OPTIONS) is None, f"{after}: no stored KEEPALIVE")
        self.expect(not self.keepalive_images(), f"{after}: no process runs the tool")

    def expect_one_product(self, msi, version, when):
        products = self.products()
        code = self.product_code(msi)
        self.expect(list(products) == [code], f"{when}: one product registered for uninstall, {code} "
                                              f"(found {sorted(products)})")
        values = products.get(code, {})
        self.expect(values.get("DisplayVersion", ("", ""))[1] == version, f"{when}: its DisplayVersion is {version}")
        self.expect(values.get("Publisher", ("", ""))[1] == "Tarrow", f"{when}: its Publisher is Tarrow")

    def expect_service(self, options, when):
        """Registered as `service install` registers it, with these options."""
        state = self.wait_for(lambda: self.prefix.service_state(self.service) == "RUNNING")
        self.expect(state, f"{when}: {self.service} is RUNNING")
        values = self.service_key() or {}
        text = {name: value for name, (_, value) in values.items()}
        self.expect(text.get("DisplayName") == self.display_name, f"{when}: display name {self.display_name!r}")
        self.expect(text.get("Description") == self.description, f"{when}: the description from the tool")
        self.expect(text.get("Start") == "0x2", f"{when}: automatic start (Start {text.get('Start')})")
        self.expect(text.get("Type") == "0x10", f"{when}: a process of its own (Type {text.get('Type')})")
        self.expect(text.get("ObjectName") == "LocalSystem", f"{when}: runs as LocalSystem")
        # Windows Installer quotes the program; Wine 8's writes it bare.
        image = text.get("ImagePath", "")
        unquoted = image.replace(f'"{PROGRAM}"', PROGRAM, 1)
        self.expect(unquoted == f"{PROGRAM} service run {options}",
                    f"{when}: command line {image!r} is the installed tool with 'service run {options}'")
        source = self.event_source() or {}
        self.expect(source.get("EventMessageFile") == ("REG_EXPAND_SZ", PROGRAM),
                    f"{when}: event source message file {source.get('EventMessageFile')}")
        self.expect(source.get("TypesSupported") == ("REG_DWORD", "0x7"),
                    f"{when}: event source types {source.get('TypesSupported')}")
        return values, source

    def expect_feeding(self, when):
        """The manual clock runs the counter down; the keep-alive writes it
        back within a few of its one-second rounds."""
        self.board("advance", str(TIMEOUT_COUNT - 10))
        fed = self.wait_for(lambda: self.counter() == TIMEOUT_COUNT)
        self.expect(fed, f"{when}: the counter is written back to {TIMEOUT_COUNT} after the board counted "
                         f"it down (now {self.counter()})")

    def expect_runs_installed_file(self, when, not_process=None):
        images = self.wait_for(self.keepalive_images)
        current = os.stat(self.prefix.unix_path(PROGRAM)).st_ino
        self.expect(len(images) == 1 and images[0][1] == current and not images[0][2],
                    f"{when}: one process runs the installed file (inode {current}; found {images})")
        if not_process is not None:
            self.expect(images and images[0][0] != not_process, f"{when}: it is a new process")
        return images[0][0] if images else None

    # ---- the scenarios -----------------------------------------------------------

    def plain(self):
        # A refused KEEPALIVE: the message is the tool's own, and a name
        # outside the ANSI code page reaches the log whole.
        bad = "--timeout 5m --heartbeat-file 心跳"
        judged = self.prefix.run(os.path.join(self.args.bin, check_msi.TOOL), "service", "check", *bad.split())
        message = judged.stderr.strip()
        self.require(judged.returncode == 2 and message, f"the tool refuses {bad!r}: {message!r}")
        status, log = self.install("bad-keepalive", self.args.msi, f"KEEPALIVE={bad}")
        self.expect(status == MSI_INSTALL_FAILURE, f"a bad KEEPALIVE fails the install (1603 as {status})")
        # Wine writes the log in the ANSI code page (1252 under the C and
        # English locales), with "?" for what it cannot hold. The tool's
        # UTF-8 read as ANSI would show there as "å¿ƒè·³" instead.
        with open(os.path.join(self.args.work, "bad-keepalive.log"), "rb") as f:
            raw = f.read()
        wide = raw.startswith(b"\xff\xfe")
        text = raw.decode("utf-16") if wide else raw.decode("cp1252", errors="replace")
        in_log = message if wide else message.encode("cp1252", errors="replace").decode("cp1252")
        self.expect(in_log in text, f"the install log carries the tool's message {in_log!r}")
        self.expect_nothing_installed("after the failed install")

        status, log = self.install("install", self.args.msi)
        self.require(status == MSI_SUCCESS, "installs without KEEPALIVE", log)
        files = self.installed_files()
        expected = set(check_msi.EXPECTED_FILES)
        self.expect(files == expected, f"the files of both features, and only those "
                                       f"(missing {sorted(expected - files)}, extra {sorted(files - expected)})")
        links = self.shortcuts()
        target = (INSTALL_DIR + r"\Tarrow_WDT_Utility.exe").encode("utf-16-le")
        self.expect(len(links) == 1, f"one Start menu shortcut {SHORTCUT} ({links})")
        if links:
            with open(links[0], "rb") as f:
                data = f.read()
            self.expect(target in data or target.decode("utf-16-le").encode() in data,
                        "the shortcut starts the installed utility")
        self.expect_one_product(self.args.msi, self.args.version, "after the install")
        self.expect(self.prefix.service_state(self.service) is None, "no service without KEEPALIVE")
        self.expect(self.event_source() is None, "no event source without KEEPALIVE")
        version = self.prefix.run(self.prefix.unix_path(PROGRAM), "--version")
        self.expect(version.returncode == 0 and self.args.version in version.stdout,
                    f"the installed tool runs and says {self.args.version}: {version.stdout.strip()!r}")

        status, log = self.msiexec("uninstall", "/x", WinePrefix.windows_path(self.args.msi), "/qn")
        self.require(status == MSI_SUCCESS, "uninstalls", log)
        self.expect_nothing_installed("after msiexec /x")

    def prepare_board(self):
        """The note that tells a service (which does not get our environment)
        where the board is, beside the program; returns the provider's place."""
        folder = self.prefix.unix_path(INSTALL_DIR)
        os.makedirs(folder)
        os.makedirs(self.prefix.unix_path(r"C:\board"))
        with open(os.path.join(folder, "SimBoard.statepath"), "w") as f:
            f.write(BOARD_STATE)
        self.board("clock", "manual")
        return [os.path.join(folder, "inpoutx64.dll"), os.path.join(folder, "SimBoard.statepath")]

    def busy_bus(self):
        beside = self.prepare_board()
        shutil.copy(self.args.provider, beside[0])
        options = KEEPALIVE + " --disable-on-exit"
        status, log = self.install("install", self.args.msi, f"KEEPALIVE={options}")
        self.require(status == MSI_SUCCESS, f"installs with KEEPALIVE={options}", log)
        self.expect_feeding("after the install")
        first = self.expect_runs_installed_file("after the install")

        # Another program takes the bus and keeps it through the uninstall.
        ready, release = self.prefix.unix_path(r"C:\board\bus.held"), self.prefix.unix_path(r"C:\board\bus.free")
        holder = subprocess.Popen([f"{WINE_DIR}/wine64", self.args.bus_holder, WinePrefix.windows_path(ready),
                                   WinePrefix.windows_path(release)], env=self.prefix.env(),
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            self.require(self.wait_for(lambda: os.path.exists(ready)), "another program holds the ISA bus")
            status, log = self.msiexec("busy-uninstall", "/x", WinePrefix.windows_path(self.args.msi), "/qn")
            self.expect(status == MSI_INSTALL_FAILURE, f"msiexec /x on a busy bus fails (1603 as {status})")
            reason = "it may not have written its last counter"
            self.expect(re.search(r"Tarrow_WDT stays installed: Tarrow_WDT_Cli: service \S+ stopped with the "
                                  r"keep-alive's status 3: " + reason, log),
                        f"the log carries the tool's reason ({reason!r})")
            # Wine's rollback of an uninstall replays the whole install and
            # drops the uninstall registration, which Windows restores: the
            # product's files and service are what is checked here.
            self.expect(self.installed_files() >= {check_msi.TOOL, "Tarrow_WDT.dll"},
                        "after the failed uninstall: the program and the library are still there")
            self.expect(self.service_key() is not None and self.event_source() is not None,
                        "after the failed uninstall: the service and its event source are still registered")
            self.expect(self.counter() not in (None, 0), f"counter 0 was never written (counter {self.counter()})")
        finally:
            open(release, "w").close()
            holder.wait(timeout=60)

        # The rollback started the service again: it feeds once the bus is free.
        self.expect(self.wait_for(lambda: self.prefix.service_state(self.service) == "RUNNING"),
                    "after the failed uninstall: the service runs again")
        self.expect_runs_installed_file("after the failed uninstall", not_process=first)
        self.expect_feeding("once the bus is free")

    def keepalive(self):
        # The note that tells a service (which does not get our environment)
        # the board goes beside the program first; the provider, where the
        # vendor's would go, only after the install: until then the service
        # runs and waits for the board, as at a boot whose driver opens late.
        beside = self.prepare_board()

        status, log = self.install("install", self.args.msi, f"KEEPALIVE={KEEPALIVE}")
        self.require(status == MSI_SUCCESS, f"installs with KEEPALIVE={KEEPALIVE} before the provider is there", log)
        by_msi = self.expect_service(KEEPALIVE, "after the install, waiting for the board")
        shutil.copy(self.args.provider, beside[0])
        self.expect_feeding("once the provider is there")
        self.expect_runs_installed_file("after the install")

        # The tool registers the same service over it: nothing may differ
        # but the quoting of the program.
        tool = self.prefix.run(self.prefix.unix_path(PROGRAM), "service", "install", *KEEPALIVE.split())
        self.require(tool.returncode == 0, f"service install over the MSI's service: {tool.stderr.strip()}")
        by_tool = self.expect_service(KEEPALIVE, "after service install")
        unquote = lambda values: {k: (t, v.replace(f'"{PROGRAM}"', PROGRAM, 1)) for k, (t, v) in values.items()}
        self.expect(unquote(by_msi[0]) == unquote(by_tool[0]) and by_msi[1] == by_tool[1],
                    f"the MSI registers what service install registers:\n  MSI  {by_msi}\n  tool {by_tool}")
        before = self.expect_runs_installed_file("before the upgrade")

        newer_version = re.sub(r"\d+$", lambda m: str(int(m.group()) + 1), self.args.version)
        newer = self.build_msi(newer_version)
        status, log = self.install("upgrade", newer)
        self.require(status == MSI_SUCCESS, f"upgrades to {newer_version} without KEEPALIVE", log)
        self.expect_one_product(newer, newer_version, "after the upgrade")
        self.expect_service(KEEPALIVE, "after the upgrade (KEEPALIVE kept)")
        upgraded = self.expect_runs_installed_file("after the upgrade", not_process=before)
        self.expect_feeding("after the upgrade")

        status, log = self.install("downgrade", self.args.msi)
        self.expect(status == MSI_INSTALL_FAILURE, f"a downgrade to {self.args.version} is refused (status {status})")
        self.expect_one_product(newer, newer_version, "after the refused downgrade")
        self.expect(self.keepalive_images()[:1] == [(upgraded, os.stat(self.prefix.unix_path(PROGRAM)).st_ino,
                                                     False)],
                    "after the refused downgrade: the service runs on untouched")

        # The vendor's provider is the administrator's to remove.
        for path in beside:
            os.remove(path)
        status, log = self.msiexec("uninstall", "/x", WinePrefix.windows_path(newer), "/qn")
        self.require(status == MSI_SUCCESS, "uninstalls", log)
        self.expect("service Tarrow_WDT_KeepAlive stopped, its last write made" in log,
                    "the uninstall had the tool stop the service, its last write made")
        self.expect_nothing_installed("after msiexec /x")


def main():
    argv = sys.argv[1:]
    split = argv.index("--")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("scenario", choices=("plain", "keepalive", "busy_bus"))
    parser.add_argument("--msi", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--bin", required=True, help="the build's programs (SimBoard_Tool, the tool)")
    parser.add_argument("--provider", required=True, help="the simulated provider DLL")
    parser.add_argument("--bus-holder", required=True, help="a program that holds the ISA bus")
    parser.add_argument("--work", required=True, help="a folder for the prefix, logs and MSIs")
    parser.add_argument("--make-msi", required=True)
    parser.add_argument("--msiinfo", default="msiinfo")
    args = parser.parse_args(argv[:split])
    args.inputs = argv[split + 1:]

    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    started = time.monotonic()
    prefix = WinePrefix(os.path.join(args.work, "prefix"))
    try:
        with prefix:
            print(f"   fresh Wine prefix in {time.monotonic() - started:.0f} s: {prefix.path}")
            test = Test(args, prefix)
            try:
                getattr(test, args.scenario)()
            except Failed as failed:
                # A step that raised without a check of its own counts too.
                if not test.failures:
                    test.failures = 1
                    print(f"FAIL: {failed}")
    finally:
        print(f"   {args.scenario}: {time.monotonic() - started:.0f} s")
    if test.failures:
        print(f"{test.failures} check(s) failed; the prefix and the logs stay in {args.work}")
        return 1
    shutil.rmtree(args.work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
