#!/usr/bin/env python3
"""The real Veltrano on an X server with no window manager (a kiosk, a bare
startx): nobody but the program itself gives its window the keyboard.

For a bare Xvfb, and for one whose window manager has been killed (its
_NET_SUPPORTING_WM_CHECK left behind, naming a window that is gone): at start
the X input focus is on the window, Ctrl+C copies 660.625 (Edit1 has the
focus with its text selected), Tab reaches Edit2 ("Pelvo"), Tab and Space
press the button, and the window sits at (200, 99), 367 x 173 (no frame).

And where the root's _NET_SUPPORTING_WM_CHECK names a live window of another
client that does not name itself (a dead window manager's id taken again):
no window manager runs, and the X input focus is on the window at start.

And a window manager that dies while the window is open (the window had the
keyboard, the pointer is away from it): the window takes the X input focus
back, and Alt+F4, which only the program can take now, closes it with exit
status 0.

Usage: bare_x_test.py PATH_TO_VELTRANO
"""
import ctypes
import os
import subprocess
import sys

from harness import run_test
from processes import Service, run, spawn, stop
from program import Program
from xdisplay import X_PIECES, Holder, VirtualDisplay


def name_unmanaged_check_window():
    """As a client of the X server of DISPLAY: makes a window (unmapped) and
    names it in the root's _NET_SUPPORTING_WM_CHECK, not in its own; prints
    its id, then keeps it until standard input closes."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XDefaultRootWindow.restype = x.XCreateSimpleWindow.restype = x.XInternAtom.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + \
        [ctypes.c_ulong] * 2
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                  ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    root = x.XDefaultRootWindow(display)
    window = ctypes.c_ulong(x.XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0))
    atom = x.XInternAtom(display, b"_NET_SUPPORTING_WM_CHECK", 0)
    x.XChangeProperty(display, root, atom, 33, 32, 0, ctypes.byref(window), 1)  # XA_WINDOW, PropModeReplace
    x.XSync(display, 0)
    print(hex(window.value), flush=True)
    sys.stdin.read()


class UnmanagedCheckWindow(Service):
    """A client whose window the root names as the window manager's check
    window, while that window does not name itself; `window` is its id."""

    def __init__(self, display):
        self.env = display.env
        self.proc = self.window = None

    def _start(self):
        self.proc = spawn([sys.executable, os.path.abspath(__file__), "--name-unmanaged-check-window"], env=self.env,
                          stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.window = self.proc.stdout.readline().strip()

    def _stop(self):
        stop(self.proc)


def keyboard_at_start(check, program):
    focused = program.wait_until(lambda: run("xdotool", "getwindowfocus", env=program.env) == program.window)
    check(focused, "the X input focus is on the window at start")
    check(program.wait_for_copy("660.625") == "660.625",
          "Ctrl+C at start copies 660.625: Edit1 focused, its text selected")


def drive(check, display, binary):
    with Program(display, binary) as program:
        keyboard_at_start(check, program)
        program.key("Tab")
        check(program.wait_for_copy("Pelvo") == "Pelvo", "Tab reaches Edit2 (Pelvo, selected)")
        program.key("Tab", "space", "Tab")
        check(program.wait_for_copy("1553") == "1553", "Tab, Space press Löschen; Tab to Edit1: 1553")
        check(program.geometry() == (200, 99, 367, 173), f"window at (200, 99), 367 x 173: {program.geometry()}")


def main(check, argv):
    binary = os.path.abspath(argv[0])
    with check.case("bare") as case, VirtualDisplay(window_manager=False) as display, Holder(display):
        case("window id" not in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=display.env),
             "no window manager announces itself")
        drive(case, display, binary)
    with check.case("window manager gone") as case, VirtualDisplay() as display, Holder(display):
        display.kill_window_manager()  # its check window goes, the root's property stays
        case("window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=display.env),
             "its check property is left on the root")
        drive(case, display, binary)
    with check.case("check window of another client") as case, VirtualDisplay(window_manager=False) as display, \
            Holder(display), UnmanagedCheckWindow(display) as other:
        named = run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=display.env)
        case(other.window and named.endswith(other.window), f"the root names {other.window!r}: {named}")
        with Program(display, binary) as program:
            keyboard_at_start(case, program)
    with check.case("window manager dies") as case, VirtualDisplay() as display, Holder(display), \
            Program(display, binary) as program:
        run("xdotool", "mousemove", "0", str(display.size[1] - 1), env=display.env)  # keys go by the focus
        display.kill_window_manager()
        case(program.wait_until(lambda: run("xdotool", "getwindowfocus", env=program.env) == program.window),
             "the window takes the X input focus")
        try:
            code = program.close()
        except subprocess.TimeoutExpired:
            code = "none: Alt+F4 left it open"
        case(code == 0, f"Alt+F4 closes it, exit status 0: {code}")


if __name__ == "__main__":
    if sys.argv[1:] == ["--name-unmanaged-check-window"]:
        name_unmanaged_check_window()
        sys.exit(0)
    sys.exit(run_test(main, X_PIECES))
