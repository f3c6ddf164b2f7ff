"""A private D-Bus session with the accessibility (AT-SPI) bus on it, and the
program read through it with pyatspi as assistive technology reads it: its
controls, their boxes, states, texts and actions.

The session has a dbus-daemon and a runtime folder of its own (where the
accessibility bus puts its socket). Every process started here is stopped
by its id, and dies with the test when the test is killed
(processes.spawn); the session's daemons that outlive the processes that
start them are collected before the folder is removed.
"""
import ctypes
import os
import shutil
import signal
import subprocess
import tempfile

from processes import Service, spawn, start_server, stop, wait_for

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# What the session needs, as xdisplay.X_PIECES.
BUS_PIECES = {"dbus-daemon": ("a private D-Bus session", "dbus-daemon"),
              "dbus-send": ("asking the session bus", "dbus-bin"),
              LAUNCHER: ("the accessibility bus", "at-spi2-core")}
_PR_SET_CHILD_SUBREAPER = 36


# Python modules of Debian's interpreter that clients of the bus use, as
# BUS_PIECES.
PYATSPI = {"python:pyatspi": ("the AT-SPI client", "python3-pyatspi")}
GIO = {"python:gi:Gio": ("the raw D-Bus client", "python3-gi")}


def _children():
    """The ids of this process's children (its own and those it adopted)."""
    pids = set()
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue  # ended meanwhile
        if parent == os.getpid():
            pids.add(int(entry))
    return pids


def _collect(pids, seconds):
    """Collects the children as they end; the ids of those still running
    after the time."""
    running = set(pids)

    def all_ended():
        running.difference_update([pid for pid in running if _ended(pid)])
        return not running
    wait_for(all_ended, seconds, step=0.05)
    return running


def _ended(pid):
    try:
        return os.waitpid(pid, os.WNOHANG)[0] != 0
    except ChildProcessError:
        return True  # collected already


def _has_bus(env):
    """Whether the launcher owns its name on the session bus (asked without
    starting one through D-Bus activation)."""
    out = subprocess.run(
        ["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
         "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"], env=env, capture_output=True, text=True,
        timeout=10).stdout
    return "true" in out


class AccessibilityBus(Service):
    """The session bus (dbus-daemon) with the accessibility bus on it
    (at-spi-bus-launcher; a11y=1 tells toolkits that assistive technology
    listens). While it runs, this process and what it starts are in the
    session; `env` is for a program to be read: the session's address, and
    Qt's switch that turns its AT-SPI bridge on without a screen reader.
    One per process: pyatspi keeps the first bus it finds.

    Enter it before the processes that use it and leave it after them: on
    leaving, the children of this process that were not there at the start
    (the session's daemons, which end as their buses go) are collected, and
    ended if they do not end."""

    def __init__(self):
        self.daemon = self.launcher = self.runtime = None

    def _start(self):
        # The session's daemons outlive the processes that start them; as
        # their subreaper this process gets them.
        ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
        self.before = _children()
        self.saved = {var: os.environ.get(var) for var in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS")}
        self.runtime = tempfile.mkdtemp(prefix="veltrano-a11y-")  # the launcher's socket, else in ~/.cache
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        for var in ("DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS"):
            env.pop(var, None)  # nothing of the caller's desktop: the bus is found through the session
        self.daemon, address = start_server(
            lambda fd: ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={fd}"],
            "dbus-daemon", env=env)
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.env = {"DBUS_SESSION_BUS_ADDRESS": address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
        # SIGTERM, not SIGKILL: the launcher ends the accessibility bus's
        # dbus-daemon, its child, when it is told to end.
        self.launcher = spawn([LAUNCHER, "--launch-immediately", "--a11y=1"], death_signal=signal.SIGTERM, env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_for(lambda: _has_bus(env), 30, process=self.launcher):
            raise RuntimeError("the accessibility bus did not start (at-spi-bus-launcher)")
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address  # where pyatspi, here, connects

    def _stop(self):
        stop(self.launcher, self.daemon)
        left = _collect(_children() - self.before, seconds=3)
        for pid in left:  # daemons that did not end with their buses
            os.kill(pid, signal.SIGTERM)
        for pid in _collect(left, seconds=10):
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        shutil.rmtree(self.runtime, ignore_errors=True)
        for var, value in self.saved.items():
            if value is None:
                os.environ.pop(var, None)
            else:
                os.environ[var] = value


def window_controls(pid, seconds=30):
    """{(role, name): accessible} of the program's window with that process
    id, once its two fields show more than their initial texts; None if that
    does not happen in time."""
    import pyatspi

    def tree():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == pid:
                found = {(node.getRoleName(), node.name): node for node in descendants(app)}
                texts = [text(found.get(("text", n))) for n in ("Name", "Gehalt")]
                if None not in texts and "Edit1" not in texts and "Edit2" not in texts:
                    return found
        return None
    return wait_for(tree, seconds)


def descendants(accessible):
    """The accessible and everything below it."""
    stack = [accessible]
    while stack:
        node = stack.pop()
        yield node
        stack.extend(node.getChildAtIndex(j) for j in range(node.childCount))


def extents(accessible):
    """(x, y, width, height) of the accessible on the screen."""
    import pyatspi
    e = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def character_extents(accessible, offset):
    """(x, y, width, height) on the screen of the character at the offset in
    the accessible's text."""
    import pyatspi
    return tuple(accessible.queryText().getCharacterExtents(offset, pyatspi.DESKTOP_COORDS))


def showing(accessible):
    import pyatspi
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def actions(accessible):
    """The names of the accessible's actions."""
    action = accessible.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


def press(accessible):
    """Does the accessible's "Press" action: whether it was done, or None
    when it offers none."""
    names = actions(accessible)
    return accessible.queryAction().doAction(names.index("Press")) if "Press" in names else None


def text(accessible):
    """The whole text of an accessible with a text interface, else None."""
    if accessible is None:
        return None
    try:
        return accessible.queryText().getText(0, -1)
    except NotImplementedError:
        return None
