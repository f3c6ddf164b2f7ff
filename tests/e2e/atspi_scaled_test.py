#!/usr/bin/env python3
"""Where assistive technology finds the real Veltrano's controls on a scaling
X desktop: Xvfb (1600 x 1200) with openbox, the resolution set as desktops
set it (Xft.dpi), the window read over AT-SPI in a D-Bus session of its own.
At every resolution, in screen pixels (DESKTOP_COORDS):
  - the window's extents are its X window's geometry (xwininfo), and the
    client area's fillers lie on it;
  - each control lies where it lies at 96 dpi relative to the window, times
    the ratio dpi/96, within 2 pixels;
  - the edit fields and the button are drawn where they are reported: the
    outline of what is drawn there (all that is not the window's face colour,
    in a screenshot of the window) is the reported box within 2 pixels; a
    label's caption is drawn inside its box;
  - asked for the object at a control's centre, the window answers that
    control.

Usage: atspi_scaled_test.py PATH_TO_VELTRANO  (with Debian's python3, for pyatspi)
"""
import os
import shutil
import subprocess
import sys
import tempfile

from accessibility_bus import BUS_PIECES, PYATSPI, AccessibilityBus, descendants, extents
from desktops import near, read_png
from dpi_sweep import DPIS, lies_as_at_96, sweep
from harness import run_test
from program import Program
from xdisplay import DPI_PIECES, X_PIECES, VirtualDisplay, inside

WINDOW = ("frame", "Veltrano")
CONTROLS = [("label", "Name:"), ("text", "Name"), ("label", "Gehalt:"), ("text", "Gehalt"),
            ("push button", "Löschen")]
OUTLINED = {("text", "Name"), ("text", "Gehalt"), ("push button", "Löschen")}
MARGIN = 6  # around a control, where nothing else is drawn


def screenshot(program, folder):
    """(width, rows) of the program's window as drawn: rows of RGB bytes."""
    path = os.path.join(folder, "window.png")
    subprocess.run(["import", "-window", program.window, "PNG24:" + path], env=program.env, check=True,
                   timeout=20, capture_output=True)
    width, _, rows = read_png(path)
    return width, rows


def drawn(rows, width, box, face):
    """The bounding box (x, y, width, height) of what is not the face colour
    in box (window coordinates) widened by MARGIN, or None."""
    x, y, w, h = box
    xs, ys = [], []
    for row in range(max(0, y - MARGIN), min(len(rows), y + h + MARGIN)):
        line = rows[row]
        for col in range(max(0, x - MARGIN), min(width, x + w + MARGIN)):
            if line[3 * col:3 * col + 3] != face:
                xs.append(col)
                ys.append(row)
    return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1) if xs else None


def drive(check, bus, binary, dpi, at96, folder):
    import pyatspi
    tag = f"[{dpi} dpi]"
    with VirtualDisplay(size=(1600, 1200), dpi=dpi) as display:
        with Program(display, binary, bus=bus) as program:
            controls = program.controls()
            window = program.geometry()
            frame = controls[WINDOW]
            reported = extents(frame)
            print(f"{tag} X window {window}, AT-SPI window {reported}")
            check(near(reported, window, slack=2), f"the window's extents {reported} are its X window's {window}")
            fillers = [n for n in descendants(frame) if n.getRoleName() == "filler"]
            check(fillers and all(inside(extents(n), window, tolerance=2) for n in fillers),
                  f"the client area's fillers lie on the window: {[extents(n) for n in fillers]}")

            width, rows = screenshot(program, folder)
            face = rows[2][6:9]  # the client area's corner shows the face colour
            layout = {}
            for key in CONTROLS:
                box = extents(controls[key])
                local = (box[0] - window[0], box[1] - window[1], box[2], box[3])
                layout[key] = local
                seen = drawn(rows, width, local, face)
                print(f"{tag} {key[0]} {key[1]!r}: AT-SPI {box}, drawn at "
                      f"{seen and (seen[0] + window[0], seen[1] + window[1], seen[2], seen[3])}")
                if key in OUTLINED:
                    check(near(seen, local, slack=2),
                          f"{key} is drawn where it is reported: {seen} vs {local} in the window")
                else:
                    check(seen is not None and inside(seen, local, tolerance=2),
                          f"{key}'s caption is drawn inside its box: {seen} vs {local} in the window")
                x, y, w, h = box
                hit = frame.queryComponent().getAccessibleAtPoint(x + w // 2, y + h // 2, pyatspi.DESKTOP_COORDS)
                found = hit and (hit.getRoleName(), hit.name)
                check(found == key, f"at the centre of {key} the window answers {found}")
            if at96:
                lies_as_at_96(check, layout, at96, dpi)
            check(program.close() == 0, "closes with alt+F4 and exit code 0")
        return layout


def main(check, argv):
    binary = os.path.abspath(argv[0])
    folder = tempfile.mkdtemp(prefix="veltrano-scaled-")
    try:
        with AccessibilityBus() as bus:
            sweep(check, [(dpi,) for dpi in DPIS], lambda dpi: f"{dpi} dpi",
                  lambda case, dpi, at96: drive(case, bus, binary, dpi, at96, folder))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(run_test(main, X_PIECES, BUS_PIECES, DPI_PIECES, PYATSPI, {"import": ("screenshots", "imagemagick")}))
