"""A private D-Bus session with its own accessibility (AT-SPI) bus, for the
tests that read the real program as assistive technology does. Every process
started here is stopped by its id; the session bus ends with dbus-run-session.
"""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
_PRIVATE = "VELTRANO_PRIVATE_SESSION"
_PR_SET_CHILD_SUBREAPER = 36


def missing(pieces):
    """The (what, Debian package) pairs whose program is not there: pieces
    maps a program name or absolute path to (what it is for, package)."""
    return [(f"{path}: {what}", package) for path, (what, package) in pieces.items()
            if not (os.access(path, os.X_OK) if os.path.isabs(path) else shutil.which(path))]


def report_missing(absent):
    for what, package in absent:
        print(f"MISSING {what} (Debian package {package}; script/bootstrap installs it)", flush=True)
    return 1


def in_private_session():
    """Runs this script again inside a D-Bus session of its own (and returns
    its exit code), unless it already runs in one; then returns None. The
    session has a runtime folder of its own, where the accessibility bus
    puts its socket."""
    if os.environ.get(_PRIVATE):
        return None
    # The session's daemons outlive the processes that start them; as their
    # subreaper this process collects them when they end.
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    runtime = tempfile.mkdtemp(prefix="veltrano-session-")
    env = dict(os.environ, **{_PRIVATE: "1"}, XDG_RUNTIME_DIR=runtime)
    for var in ("DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS"):
        env.pop(var, None)  # nothing of the caller's desktop
    try:
        return subprocess.run(["dbus-run-session", "--", sys.executable, *sys.argv], env=env).returncode
    finally:
        shutil.rmtree(runtime, ignore_errors=True)
        _collect_ended(seconds=3)


def _collect_ended(seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return  # none left
        if pid == 0:
            time.sleep(0.05)


def _has_bus(env):
    """Whether the launcher owns its name on the session bus (asked without
    starting one through D-Bus activation)."""
    out = subprocess.run(
        ["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
         "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"], env=env, capture_output=True, text=True,
        timeout=10).stdout
    return "true" in out


class AccessibilityBus:
    """The session's AT-SPI bus, from at-spi-bus-launcher; a11y=1 tells
    toolkits that assistive technology listens."""

    def __enter__(self):
        env = dict(os.environ)
        self.launcher = subprocess.Popen([LAUNCHER, "--launch-immediately", "--a11y=1"], env=env,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 30
        while not _has_bus(env):
            if time.time() > deadline or self.launcher.poll() is not None:
                self.__exit__()
                raise RuntimeError("the accessibility bus did not start (at-spi-bus-launcher)")
            time.sleep(0.1)
        return self

    def __exit__(self, *exc):
        if self.launcher.poll() is None:
            self.launcher.terminate()
        self.launcher.wait(timeout=10)
