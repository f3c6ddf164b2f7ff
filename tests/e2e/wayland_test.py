#!/usr/bin/env python3
"""The real Veltrano in a Wayland session: weston on its headless back end,
with its own runtime folder and socket.

- Natively (only WAYLAND_DISPLAY set, no DISPLAY): the window shows "Pelvo"
  and 660.625, read through the accessibility interface (AT-SPI on a private
  bus); a press of "Löschen" through that interface shows "Rusna" and 1553.
  Its outline on the output, from a screenshot of the compositor, is 367 x 173
  (Qt draws the title bar itself); where it lies is the compositor's choice,
  since a Wayland client cannot place its window. On an output scaled by 2
  the outline is twice that, 734 x 346: a native window drawn at the
  output's scale.
- Through X (QT_QPA_PLATFORM=xcb, as without Qt's Wayland plugin): on Xwayland
  with openbox on the same compositor, the frame is at (200, 99), 367 x 173.
  (weston's own Xwayland module is not used: there weston is the X window
  manager, takes no other, and places X windows itself.)

Usage: wayland_test.py PATH_TO_VELTRANO  (with Debian's python3, for pyatspi)
"""
import os
import sys

from accessibility_bus import BUS_PIECES, AccessibilityBus, missing_pyatspi, press, text, window_controls
from desktops import WAYLAND_PIECES, Weston, XwaylandDisplay
from xdisplay import X_PIECES, Checks, Program, missing, report_missing, spawn, stop, wait_for

check = Checks()


def native(compositor, bus, binary):
    program = spawn([binary], env=dict(compositor.env, **bus.env))
    try:
        controls = window_controls(program.pid)
        if not check(controls is not None, "the window's controls appear on the accessibility bus"):
            return
        name, pay = controls[("text", "Name")], controls[("text", "Gehalt")]
        check((text(name), text(pay)) == ("Pelvo", "660.625"),
              f"native: shows Pelvo, 660.625: {text(name)!r}, {text(pay)!r}")
        window_outline(compositor)
        press(controls[("push button", "Löschen")])
        shown = wait_for(lambda: (text(name), text(pay)) == ("Rusna", "1553"), seconds=10)
        check(shown, f"native: a press of Löschen shows Rusna, 1553: {text(name)!r}, {text(pay)!r}")
    finally:
        stop(program)


def window_outline(compositor):
    size = (367 * compositor.scale, 173 * compositor.scale)
    tag = f"native, scale {compositor.scale}"
    outline = wait_for(lambda: (o := compositor.outline()) and o[2:] == size and o)
    print(f"[{tag}] window on the output at (x, y, width, height):", outline or compositor.outline())
    check(outline is not None, f"[{tag}] the window's outline on the output is {size[0]} x {size[1]}")
    if outline:
        width, height = (v * compositor.scale for v in Weston.SIZE)
        check(outline[0] + outline[2] <= width and outline[1] + outline[3] <= height,
              f"[{tag}] the compositor placed the whole window on the output: {outline}")
    return outline


def scaled(binary):
    with Weston(scale=2) as compositor:
        program = spawn([binary], env=compositor.env)
        try:
            window_outline(compositor)
        finally:
            stop(program)


def through_x(compositor, binary):
    with XwaylandDisplay(compositor) as display:
        program = Program(display, binary, extra_env={"QT_QPA_PLATFORM": "xcb"})
        check(program.frame() == (200, 99, 367, 173),
              f"xcb on Xwayland: frame at (200, 99), 367 x 173: {program.frame()}")
        check(program.wait_for_copy("660.625") == "660.625", "xcb on Xwayland: Edit1 selected, 660.625")
        check(program.close() == 0, "xcb on Xwayland: closes with alt+F4 and exit code 0")


def main():
    absent = missing({**WAYLAND_PIECES, **X_PIECES, **BUS_PIECES}) + missing_pyatspi()
    if absent:
        return report_missing(absent)
    binary = os.path.abspath(sys.argv[1])
    with Weston() as compositor, AccessibilityBus() as bus:
        native(compositor, bus, binary)
        through_x(compositor, binary)
    scaled(binary)
    return check.summary()


if __name__ == "__main__":
    sys.exit(main())
