"""A private D-Bus session with its own accessibility (AT-SPI) bus, for the
tests that read the real program as assistive technology does. Every process
started here is stopped by its id; the session bus ends with dbus-run-session.
"""
import os
import shutil
import subprocess
import sys
import time

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
_PRIVATE = "VELTRANO_PRIVATE_SESSION"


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
    its exit code), unless it already runs in one; then returns None."""
    if os.environ.get(_PRIVATE):
        return None
    env = dict(os.environ, **{_PRIVATE: "1"})
    for var in ("DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS"):
        env.pop(var, None)  # nothing of the caller's desktop
    return subprocess.run(["dbus-run-session", "--", sys.executable, *sys.argv], env=env).returncode


def _bus_address(env):
    return subprocess.run(
        ["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus", "/org/a11y/bus",
         "org.a11y.Bus.GetAddress"], env=env, capture_output=True, text=True, timeout=10).stdout.strip()


class AccessibilityBus:
    """The session's AT-SPI bus, from at-spi-bus-launcher; a11y=1 tells
    toolkits that assistive technology listens."""

    def __enter__(self):
        env = dict(os.environ)
        self.launcher = subprocess.Popen([LAUNCHER, "--launch-immediately", "--a11y=1"], env=env,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 30
        while not _bus_address(env):
            if time.time() > deadline or self.launcher.poll() is not None:
                self.__exit__()
                raise RuntimeError("the accessibility bus did not start (at-spi-bus-launcher)")
            time.sleep(0.1)
        return self

    def __exit__(self, *exc):
        if self.launcher.poll() is None:
            self.launcher.terminate()
        self.launcher.wait(timeout=10)
