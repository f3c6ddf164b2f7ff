#!/usr/bin/env python3
"""The real Veltrano binary on a virtual X server with a window manager,
driven by keyboard and mouse as a person would, through the sample states
(sample_states.py).

Usage: e2e_test.py PATH_TO_VELTRANO

Starts its own Xvfb (on a free display) and openbox, and stops both by their
process ids. Each edit's text is read by selecting it through the keyboard
(Tab selects the whole text) and copying it to the clipboard.
"""
import os
import sys
import time

from harness import run_test
from processes import run
from program import Program
from sample_states import STATES
from xdisplay import X_PIECES, VirtualDisplay


def drive(check, program, separator):
    check(program.frame() == (200, 99, 367, 173), f"frame at (200, 99), 367 x 173: {program.frame()}")
    check(run("xdotool", "getwindowname", program.window, env=program.env) == "Veltrano", "title")

    clicks = 0
    for k, (row, at, name, pay) in enumerate(STATES):
        pay = pay.replace(".", separator)
        state = f"{row} ({at} clicks)"
        if k > 0:
            program.key("Tab")  # from the button round to Edit1
        # The clipboard alternates between pay and name, so a stale copy never
        # reads as the expected text; waiting covers a slow machine.
        check(program.wait_for_copy(pay) == pay, f"{state}: Edit1 selected and shows {pay!r}")
        program.key("Tab")
        check(program.wait_for_copy(name) == name, f"{state}: Edit2 selected and shows {name!r}")
        if k == 0:
            program.key("Return")  # Enter in an edit does not press the button
            program.key("shift+Tab")
            check(program.wait_for_copy(pay) == pay, "Enter in an edit leaves the pay shown")
            program.key("Tab")
            check(program.wait_for_copy(name) == name, "Enter in an edit leaves the name shown")
        program.key("Tab")
        # On to the next state's clicks (one past the last), by turns with
        # Space and Enter; the third click is the mouse's on the button's centre.
        until = STATES[k + 1][1] if k + 1 < len(STATES) else at + 1
        for press in range(clicks, until):
            if press == 2:
                run("xdotool", "mousemove", "--window", program.window, "204", "112", "click", "1", env=program.env)
                time.sleep(0.15)
            else:
                program.key("space" if press % 2 == 0 else "Return")
        clicks = until

    check(program.close() == 0, "closes with alt+F4 and exit code 0")


def main(check, argv):
    binary = os.path.abspath(argv[0])
    with VirtualDisplay() as display:
        for locale, separator in ((None, "."), ("de_DE.UTF-8", ",")):
            with check.case(locale or "no locale") as case, Program(display, binary, locale) as program:
                drive(case, program, separator)


if __name__ == "__main__":
    sys.exit(run_test(main, X_PIECES))
