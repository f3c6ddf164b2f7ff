#!/usr/bin/env python3
"""The first milliseconds on the accessibility bus: a hostile neighbour that
watches the bus for the program's connection (NameOwnerChanged, matched by
its process id) and at once, before the program has told the registry that
it is there, sends it malformed and costly calls: Properties.GetAll,
GetChildAtIndex and Properties.Get without their arguments, Text.GetText
without them on every object, InsertText with a length of 2^31 - 1 and
GetRangeExtents from -2^31 (on the paths the objects had in a first run:
they are the same on every start). Over STARTS starts of the real program
on Xvfb with openbox: every call is answered (a reply or an error) within
CALL_SECONDS, the program never crashes or freezes, and it then shows its
window on the bus and ends at SIGTERM.

Usage: atspi_race_test.py PATH_TO_VELTRANO  (with Debian's python3, for gi)
"""
import os
import sys
import time

from accessibility_bus import BUS_PIECES, GIO, PYATSPI, AccessibilityBus
from harness import run_test
from program import Program
from xdisplay import X_PIECES, VirtualDisplay

STARTS = int(os.environ.get("VELTRANO_RACE_STARTS", "50"))
CALL_SECONDS = 10
ROOT = "/org/a11y/atspi/accessible/root"


def a11y_bus():
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None, 0,
                                5000, None).unpack()[0]
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


def hostile_calls(paths):
    """(path, interface, method, arguments as a GLib variant or None)."""
    from gi.repository import GLib
    props, text = "org.freedesktop.DBus.Properties", "org.a11y.atspi.Text"
    calls = []
    for path in paths:
        calls += [(path, props, "GetAll", GLib.Variant("(s)", ("org.a11y.atspi.Accessible",))),
                  (path, props, "Get", None),
                  (path, "org.a11y.atspi.Accessible", "GetChildAtIndex", None),
                  (path, text, "GetText", None),
                  (path, "org.a11y.atspi.EditableText", "InsertText", GLib.Variant("(isi)", (0, "x", 2**31 - 1))),
                  (path, text, "GetRangeExtents", GLib.Variant("(iiu)", (-2**31, -5, 0)))]
    return calls


class Watcher:
    """Fires the calls at the first connection of the process with the pid
    it is given, the moment the bus tells of it; counts the answers."""

    def __init__(self, bus, calls):
        from gi.repository import GLib
        self.GLib, self.bus, self.calls = GLib, bus, calls
        self.pid = None
        self.sent = self.answered = 0
        self.fired_after = None
        bus.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                             "/org/freedesktop/DBus", None, 0, self._owner_changed)

    def expect(self, pid):
        self.pid, self.sent, self.answered, self.started = pid, 0, 0, time.monotonic()

    def _owner_changed(self, _bus, _sender, _path, _iface, _signal, args):
        name, old, new = args.unpack()
        if not name.startswith(":") or old or not new or self.pid is None or self.sent:
            return
        try:
            pid = self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                     "GetConnectionUnixProcessID", self.GLib.Variant("(s)", (name,)), None, 0, 2000,
                                     None).unpack()[0]
        except self.GLib.Error:
            return  # gone already
        if pid != self.pid:
            return
        self.fired_after = time.monotonic() - self.started
        for path, interface, method, args in self.calls:
            self.sent += 1
            self.bus.call(name, path, interface, method, args, None, 0, CALL_SECONDS * 1000, None, self._answer)

    def _answer(self, bus, result):
        try:
            bus.call_finish(result)
        except self.GLib.Error as e:
            if "Timeout" in e.message or "NoReply" in str(e.message):
                return  # no answer: not counted
        self.answered += 1

    def pump(self, condition, seconds):
        context = self.GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and not condition():
            context.iteration(False)
            time.sleep(0.002)
        return condition()


def learn_paths(a11y, display, bus, binary):
    """The paths of the window's objects, from a first start: every object
    below the program's application on the registry."""
    from gi.repository import GLib

    def call(name, path, interface, method, args=None):
        return a11y.call_sync(name, path, interface, method, args, None, 0, 5000, None).unpack()

    with Program(display, binary, bus=bus) as program:
        program.controls()
        for name, path in call("org.a11y.atspi.Registry", ROOT, "org.a11y.atspi.Accessible", "GetChildren")[0]:
            pid = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                       "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)))[0]
            if pid != program.proc.pid:
                continue
            paths, stack = [], [path]
            while stack:
                path = stack.pop()
                paths.append(path)
                stack.extend(p for _, p in call(name, path, "org.a11y.atspi.Accessible", "GetChildren")[0])
            return paths
        return None


def shows_window(program):
    """Whether the program's window shows on the bus; a program that does not
    answer does not show it."""
    from gi.repository import GLib
    try:
        return program.controls(seconds=20) is not None
    except (RuntimeError, GLib.Error):
        return False


def main(check, argv):
    binary = os.path.abspath(argv[0])
    with AccessibilityBus() as bus, VirtualDisplay() as display:
        a11y = a11y_bus()
        paths = learn_paths(a11y, display, bus, binary)
        if not check(paths is not None, "a first start shows the window's objects on the bus"):
            return
        print(f"{len(paths)} objects; {len(hostile_calls(paths))} calls at each start", flush=True)
        watcher = Watcher(a11y, hostile_calls(paths))
        for k in range(STARTS):
            with check.case(f"start {k + 1}") as case, Program(display, binary, bus=bus, wait=False) as program:
                proc = program.proc
                watcher.expect(proc.pid)
                fired = watcher.pump(lambda: watcher.sent or proc.poll() is not None, 20)
                answered = watcher.pump(lambda: watcher.answered == watcher.sent or proc.poll() is not None,
                                        CALL_SECONDS + 2)
                alive = proc.poll() is None
                shown = alive and shows_window(program)
                alive = proc.poll() is None
                program.__exit__()
                end = "runs and shows its window" if shown else "runs" if alive else f"ended ({proc.returncode})"
                case(fired and answered and alive and shown,
                          f"{watcher.sent} calls {watcher.fired_after and round(watcher.fired_after, 3)} s "
                          f"after the start, {watcher.answered} answered; the program "
                          f"{end}")
            if len(check.failed) >= 5:
                break


if __name__ == "__main__":
    sys.exit(run_test(main, X_PIECES, BUS_PIECES, GIO, PYATSPI))
