"""A Wine prefix of one's own, made fresh, for installing the MSI as an
administrator would: msiexec, the registry, the service manager. Its own
prefix means its own wineserver, services.exe and registry, so an install
here never meets the build's shared prefix or another test's keep-alive.

Facts it relies on (see shared platform notes): after `wineboot -i` the
server must be waited for (`wineserver -w`), or StartServices fails with
1060; a persistent server keeps services.exe, and so an installed service,
alive between programs; msiexec's exit status comes back modulo 256.
"""

import os
import re
import shutil
import subprocess
import time

WINE_DIR = "/usr/lib/wine"

# Windows Installer's results as Wine hands them back (status % 256).
MSI_SUCCESS = 0
MSI_INSTALL_FAILURE = 1603 % 256

_VALUE_LINE = re.compile(r"^    (\S.*?)    (REG_[A-Z_]+)    ?(.*)$")


class WinePrefix:
    """Create with `with WinePrefix(path) as prefix:`; the folder is made
    anew and the server ended on leaving."""

    def __init__(self, path):
        self.path = os.path.abspath(path)

    # ---- life ------------------------------------------------------------

    def __enter__(self):
        self.create()
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def env(self, extra=None):
        env = dict(os.environ)
        env.update(WINEPREFIX=self.path, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        # Nothing here needs a window; without a display none is tried.
        env.pop("DISPLAY", None)
        env.update(extra or {})
        return env

    def create(self):
        self.stop()
        shutil.rmtree(self.path, ignore_errors=True)
        os.makedirs(self.path)
        self._quiet([f"{WINE_DIR}/wine64", "wineboot", "-i"], timeout=300)
        self._quiet([f"{WINE_DIR}/wineserver", "-w"], timeout=300)
        # Kept until stop(): an installed service lives as long as the server.
        subprocess.Popen([f"{WINE_DIR}/wineserver", "-p"], env=self.env(), stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).wait(timeout=60)
        # The new server's first program starts services.exe and friends,
        # which keep its output open for their whole life: one with no
        # output of ours goes first, or every later run() waits for them.
        self._quiet([f"{WINE_DIR}/wine64", "wineboot"], timeout=300)

    def stop(self):
        if os.path.isdir(self.path):
            self._quiet([f"{WINE_DIR}/wineserver", "-k"], timeout=60, check=False)

    def remove(self):
        self.stop()
        shutil.rmtree(self.path, ignore_errors=True)

    def _quiet(self, command, timeout, check=True):
        result = subprocess.run(command, env=self.env(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, timeout=timeout)
        if check and result.returncode != 0:
            raise RuntimeError(f"{' '.join(command)} exited with {result.returncode} in {self.path}")

    # ---- paths -----------------------------------------------------------

    def unix_path(self, windows_path):
        """C:\\... inside the prefix as a path on this machine."""
        drive, _, rest = windows_path.partition(":")
        if drive.upper() != "C":
            raise ValueError(f"not on drive C: {windows_path}")
        return os.path.join(self.path, "drive_c", *[p for p in rest.split("\\") if p])

    @staticmethod
    def windows_path(unix_path):
        """A path on this machine as Wine's Z: drive shows it."""
        return "Z:" + os.path.abspath(unix_path).replace("/", "\\")

    # ---- programs --------------------------------------------------------

    def run(self, program, *args, env=None, timeout=120):
        """A Windows program (a path on this machine, or a name Wine knows),
        its status and what it wrote."""
        return subprocess.run([f"{WINE_DIR}/wine64", program, *args], env=self.env(env), stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="replace",
                              timeout=timeout)

    def msiexec(self, *args, log, timeout=300):
        """msiexec with a verbose log; its status (modulo 256) and the log.
        Properties go as NAME=value arguments: Wine's msiexec drops quotes
        inside a value, so a value must need none."""
        if os.path.exists(log):
            os.remove(log)
        started = time.monotonic()
        result = self.run("msiexec", *args, "/l*v", self.windows_path(log), timeout=timeout)
        self.last_seconds = time.monotonic() - started
        text = ""
        if os.path.exists(log):
            with open(log, "rb") as f:
                raw = f.read()
            text = raw.decode("utf-16") if raw.startswith(b"\xff\xfe") else raw.decode("utf-8", "replace")
        return result.returncode, text

    # ---- registry and services -------------------------------------------

    def reg_values(self, key):
        """{name: (type, text)} of a key as `reg query` prints it; None when
        the key does not exist."""
        result = self.run("reg", "query", key)
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.splitlines():
            match = _VALUE_LINE.match(line.rstrip("\r"))
            if match:
                values[match.group(1)] = (match.group(2), match.group(3))
        return values

    def reg_subkeys(self, key):
        """Names of the key's direct subkeys."""
        result = self.run("reg", "query", key)
        if result.returncode != 0:
            return []
        depth = key.rstrip("\\").count("\\") + 1
        names = []
        for line in result.stdout.splitlines():
            line = line.strip()
            if line.startswith("HKEY_") and line.count("\\") == depth:
                names.append(line.rsplit("\\", 1)[1])
        return names

    def service_state(self, name):
        """The state word `sc query` prints (RUNNING, STOPPED, ...), or None
        when there is no such service."""
        result = self.run("sc", "query", name)
        match = re.search(r"STATE\s*:\s*\d+\s+(\w+)", result.stdout)
        return match.group(1) if match else None
