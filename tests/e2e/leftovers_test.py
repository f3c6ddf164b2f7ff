#!/usr/bin/env python3
"""Nothing that a test starts outlives it. A child test process starts what
the e2e tests start (Xvfb with openbox and the program on it, a D-Bus session
with the accessibility bus, weston with Xwayland and openbox, and the
desktops' compositors: GNOME Shell on Wayland, KWin on Wayland and on X);
once all of it runs, the child is killed with SIGKILL, as ctest kills a test
at its timeout, and a second later none of its descendants may still run.

Usage: leftovers_test.py VELTRANO
"""
import os
import select
import signal
import subprocess
import sys
import time

from accessibility_bus import BUS_PIECES, AccessibilityBus
from desktops import WAYLAND_PIECES, Weston, XwaylandDisplay
from gnome import GNOME_PIECES, GnomeWayland
from harness import run_test
from kwin import KWIN_WAYLAND_PIECES, KWIN_X11_PIECES, KWinWayland, KWinX11
from processes import spawn
from program import Program
from xdisplay import X_PIECES, VirtualDisplay

# What the child must have running before it is killed.
EXPECTED = ("Xvfb", "openbox", "Veltrano", "dbus-daemon", "at-spi-bus-laun", "weston", "Xwayland", "gnome-shell",
            "kwin_wayland", "kwin_x11")


def child(binary):
    # Each KWin on a session bus of its own: both would own org.kde.KWin.
    with AccessibilityBus() as bus, VirtualDisplay() as display, Weston() as compositor, \
            XwaylandDisplay(compositor), Program(display, binary, bus=bus), GnomeWayland(bus.env), \
            KWinWayland(bus.env), AccessibilityBus() as other_bus, KWinX11(other_bus.env):
        print("running", flush=True)
        time.sleep(600)


def state(pid):
    """(name, state letter) of the process, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except OSError:
        return None
    name, rest = stat.split("(", 1)[1].rsplit(")", 1)
    return name, rest.split()[0]


def descendants(root):
    """{pid: name} of every process below root."""
    parents = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat") as f:
                parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue  # ended meanwhile
    found, frontier = {}, [root]
    while frontier:
        parent = frontier.pop()
        for pid, ppid in parents.items():
            if ppid == parent and pid not in found:
                found[pid] = (state(pid) or ("?", ""))[0]
                frontier.append(pid)
    return found


def main(check, argv):
    test = spawn([sys.executable, os.path.abspath(__file__), "--child", argv[0]], stdout=subprocess.PIPE,
                 text=True)
    ready, _, _ = select.select([test.stdout], [], [], 120)
    if not check(ready and test.stdout.readline().strip() == "running", "the child test started everything"):
        test.kill()
        test.wait()
        return
    tree = descendants(test.pid)
    names = set(tree.values())
    for name in EXPECTED:
        check(name in names, f"{name} runs under the child test (found {sorted(names)})")

    test.send_signal(signal.SIGKILL)
    test.wait()
    time.sleep(1)
    # A zombie has ended; only its parent has yet to collect it.
    left = {pid: name for pid, name in tree.items() if (state(pid) or ("", "Z"))[1] != "Z"}
    check(not left, f"nothing of the child test runs a second after its SIGKILL (left: {left})")
    for pid in left:  # this test's own clean-up, by the ids it found
        os.kill(pid, signal.SIGKILL)


if __name__ == "__main__":
    if sys.argv[1:2] == ["--child"]:
        child(sys.argv[2])
        sys.exit(0)
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    sys.exit(run_test(main, X_PIECES, BUS_PIECES, WAYLAND_PIECES, GNOME_PIECES, KWIN_WAYLAND_PIECES,
                      KWIN_X11_PIECES))
