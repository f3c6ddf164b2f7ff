#!/usr/bin/env python3
"""The real Veltrano on an X server with no window manager (a kiosk, a bare
startx): nobody but the program itself gives its window the keyboard.

For a bare Xvfb, and for one whose window manager has been killed (its
_NET_SUPPORTING_WM_CHECK left behind, naming a window that is gone): at start
the X input focus is on the window, Ctrl+C copies 660.625 (Edit1 has the
focus with its text selected), Tab reaches Edit2 ("Pelvo"), Tab and Space
press the button, and the window sits at (200, 99), 367 x 173 (no frame).

And a window manager that dies while the window is open (the window had the
keyboard, the pointer is away from it): the window takes the X input focus
back, and Alt+F4, which only the program can take now, closes it with exit
status 0.

Usage: bare_x_test.py PATH_TO_VELTRANO
"""
import os
import signal
import subprocess
import sys

from desktops import BareProgram
from xdisplay import Checks, Program, VirtualDisplay, run, spawn

check = Checks()


def drive(display, binary, tag):
    with BareProgram(display, binary) as program:
        focused = program.wait_until(lambda: run("xdotool", "getwindowfocus", env=program.env) == program.window)
        check(focused, f"[{tag}] the X input focus is on the window at start")
        check(program.wait_for_copy("660.625") == "660.625",
              f"[{tag}] Ctrl+C at start copies 660.625: Edit1 focused, its text selected")
        program.key("Tab")
        check(program.wait_for_copy("Pelvo") == "Pelvo", f"[{tag}] Tab reaches Edit2 (Pelvo, selected)")
        program.key("Tab", "space", "Tab")
        check(program.wait_for_copy("1553") == "1553", f"[{tag}] Tab, Space press Löschen; Tab to Edit1: 1553")
        check(program.geometry() == (200, 99, 367, 173),
              f"[{tag}] window at (200, 99), 367 x 173: {program.geometry()}")


class Holder:
    """A client that stays connected, as a session's clients do: without one,
    the X server resets each time its last client leaves (here, in the middle
    of the test), and after the window manager has gone."""

    def __init__(self, display):
        self.env = display.env

    def __enter__(self):
        self.proc = spawn(["xprop", "-root", "-spy", "WM_NAME"], env=self.env,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.proc.stdout.readline()  # connected: it has printed the first value
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(timeout=10)


def main():
    binary = os.path.abspath(sys.argv[1])
    with VirtualDisplay(window_manager=False) as display, Holder(display):
        check("window id" not in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=display.env),
              "[bare] no window manager announces itself")
        drive(display, binary, "bare")
    with VirtualDisplay() as display, Holder(display):
        display.wm.send_signal(signal.SIGKILL)  # its check window goes, the root's property stays
        display.wm.wait()
        check("window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=display.env),
              "[window manager gone] its check property is left on the root")
        drive(display, binary, "window manager gone")
    with VirtualDisplay() as display, Holder(display), Program(display, binary) as program:
        run("xdotool", "mousemove", "0", str(display.size[1] - 1), env=display.env)  # keys go by the focus
        display.wm.send_signal(signal.SIGKILL)
        display.wm.wait()
        check(program.wait_until(lambda: run("xdotool", "getwindowfocus", env=program.env) == program.window),
              "[window manager dies] the window takes the X input focus")
        try:
            code = program.close()
        except subprocess.TimeoutExpired:
            code = "none: Alt+F4 left it open"
        check(code == 0, f"[window manager dies] Alt+F4 closes it, exit status 0: {code}")
    return check.summary()


if __name__ == "__main__":
    sys.exit(main())
