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
import subprocess
import sys

from harness import run_test
from processes import run
from program import Program
from xdisplay import X_PIECES, Holder, VirtualDisplay


def drive(check, display, binary):
    with Program(display, binary) as program:
        focused = program.wait_until(lambda: run("xdotool", "getwindowfocus", env=program.env) == program.window)
        check(focused, "the X input focus is on the window at start")
        check(program.wait_for_copy("660.625") == "660.625",
              "Ctrl+C at start copies 660.625: Edit1 focused, its text selected")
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
    sys.exit(run_test(main, X_PIECES))
