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

from accessibility_bus import BUS_PIECES, PYATSPI, AccessibilityBus, press, text
from desktops import WAYLAND_PIECES, Weston, XwaylandDisplay
from harness import run_test
from processes import wait_for
from program import Program
from xdisplay import X_PIECES


def native(check, compositor, bus, binary):
    with Program(compositor, binary, bus=bus) as program:
        name, pay = program.control("text", "Name"), program.control("text", "Gehalt")
        check((text(name), text(pay)) == ("Pelvo", "660.625"), f"shows Pelvo, 660.625: {text(name)!r}, {text(pay)!r}")
        window_outline(check, compositor)
        press(program.control("push button", "Löschen"))
        shown = wait_for(lambda: (text(name), text(pay)) == ("Rusna", "1553"), seconds=10)
        check(shown, f"a press of Löschen shows Rusna, 1553: {text(name)!r}, {text(pay)!r}")


def window_outline(check, compositor):
    size = (367 * compositor.scale, 173 * compositor.scale)
    outline = wait_for(lambda: (o := compositor.outline()) and o[2:] == size and o)
    print(f"[native, scale {compositor.scale}] window on the output at (x, y, width, height):",
          outline or compositor.outline())
    check(outline is not None, f"the window's outline on the output is {size[0]} x {size[1]}")
    if outline:
        width, height = (v * compositor.scale for v in Weston.SIZE)
        check(outline[0] + outline[2] <= width and outline[1] + outline[3] <= height,
              f"the compositor placed the whole window on the output: {outline}")
    return outline


def through_x(check, compositor, binary):
    with XwaylandDisplay(compositor) as display, \
            Program(display, binary, extra_env={"QT_QPA_PLATFORM": "xcb"}) as program:
        check(program.frame() == (200, 99, 367, 173), f"frame at (200, 99), 367 x 173: {program.frame()}")
        check(program.wait_for_copy("660.625") == "660.625", "Edit1 selected, 660.625")
        check(program.close() == 0, "closes with alt+F4 and exit code 0")


def main(check, argv):
    binary = os.path.abspath(argv[0])
    with Weston() as compositor, AccessibilityBus() as bus:
        with check.case("native") as case:
            native(case, compositor, bus, binary)
        with check.case("xcb on Xwayland") as case:
            through_x(case, compositor, binary)
    # On an output scaled by 2: the program's window is not waited for
    # (no accessibility bus), its outline is.
    with check.case("native, scale 2") as case, Weston(scale=2) as compositor, Program(compositor, binary):
        window_outline(case, compositor)


if __name__ == "__main__":
    sys.exit(run_test(main, WAYLAND_PIECES, X_PIECES, BUS_PIECES, PYATSPI))
