#!/usr/bin/env python3
"""The real Veltrano on high-dpi X desktops: Xvfb (1600 x 1200, large enough
for the window at twice its size) with openbox, the resolution set as
desktops set it (Xft.dpi). The window is read from outside: its frame from
the X server, its controls through the accessibility interface (AT-SPI, in
the screen's pixels), its selected text through the clipboard.

With Qt's scaling (the default), the whole window grows by the device-pixel
ratio dpi/96 and the form's own font rule sees 96 dpi:
  - the frame is (200, 99, 367, 173) times the ratio, within 2 pixels;
  - the controls lie where they lie at 96 dpi times the ratio (within 2
    pixels), inside the client area, none over another, each field's text ending
    inside the field; no scroll bar shows.
With QT_ENABLE_HIGHDPI_SCALING=0 the form's rule runs as written:
  - the frame stays (200, 99, 367, 173);
  - the controls are the design's bounds multiplied by measured/16, for one
    text height measured that grew about as the dpi (the font is -13 times
    dpi/96);
  - the client area is smaller than the controls, so scroll bars show, and
    the focused Edit1 is scrolled into view: its whole height and its left
    edge.
In every case the first pay, 660.625, is selected in Edit1 at start.

Usage: highdpi_test.py PATH_TO_VELTRANO  (with Debian's python3, for pyatspi)
"""
import os
import sys

from accessibility_bus import (BUS_PIECES, PYATSPI, AccessibilityBus, character_extents, descendants, extents, showing,
                               text)
from dpi_sweep import DPIS, lies_as_at_96, sweep
from harness import run_test
from program import Program
from xdisplay import DPI_PIECES, X_PIECES, VirtualDisplay, inside

ROWS = [(dpi, True) for dpi in DPIS] + [(144, False), (192, False)]  # (Xft.dpi, Qt's scaling on)
FRAME = (200, 99, 367, 173)
DESIGN = {  # the form description's bounds of the controls that the rule moves and sizes
    ("text", "Gehalt"): (80, 56, 241, 24),
    ("text", "Name"): (80, 16, 241, 24),
    ("push button", "Löschen"): (144, 96, 121, 33),
}
LABELS = [("label", "Gehalt:"), ("label", "Name:")]


def mul_div(a, b, c):
    return (2 * a * b + c) // (2 * c)


def scaled(bounds, measured):
    left, top, width, height = bounds
    l, t = mul_div(left, measured, 16), mul_div(top, measured, 16)
    return (l, t, mul_div(left + width, measured, 16) - l, mul_div(top + height, measured, 16) - t)


def relative(rect, origin):
    return (rect[0] - origin[0], rect[1] - origin[1], rect[2], rect[3])


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def text_end(field):
    """The right edge of the field's last character."""
    e = character_extents(field, field.queryText().characterCount - 1)
    return e[0] + e[2]


def measured_height(layout):
    """The text height m for which every moved control sits at the design's
    bounds times m/16 (relative to the client), or None."""
    for m in range(8, 80):
        if all(layout[key] == scaled(bounds, m) for key, bounds in DESIGN.items()):
            return m
    return None


def drive(check, bus, binary, dpi, scaling, at96):
    tag = f"[{label(dpi, scaling)}]"
    with VirtualDisplay(size=(1600, 1200), dpi=dpi) as display:
        extra = {} if scaling else {"QT_ENABLE_HIGHDPI_SCALING": "0"}
        with Program(display, binary, bus=bus, extra_env=extra) as program:
            controls = program.controls()
            frame = program.frame()
            edit1 = controls[("text", "Gehalt")]
            client = edit1.parent  # the scrolled widget that holds the controls
            viewport = extents(client.parent)
            origin = extents(client)
            rects = {key: extents(controls[key]) for key in [*DESIGN, *LABELS]}
            layout = {key: relative(rect, origin) for key, rect in rects.items()}
            bars = [n for n in descendants(controls[("frame", "Veltrano")])
                    if n.getRoleName() == "scroll bar" and showing(n)]
            m = measured_height(layout)
            print(f"{tag} frame {frame}, client {viewport[2]} x {viewport[3]}, text height {m}, "
                  f"scroll bars {len(bars)}, Edit1 {rects[('text', 'Gehalt')]}")
            if scaling:
                ratio = dpi / 96
                expected = tuple(round(v * ratio) for v in FRAME)
                check(all(abs(a - b) <= 2 for a, b in zip(frame, expected)),
                      f"frame {frame} is {FRAME} times {ratio} ({expected}) within 2 pixels")
                if at96:
                    lies_as_at_96(check, layout, at96, dpi)
                check(all(inside(r, viewport) for r in rects.values()), "every control inside the client")
                keys = list(rects)
                check(not any(overlap(rects[a], rects[b]) for i, a in enumerate(keys) for b in keys[i + 1:]),
                      "no control over another")
                for name in ("Name", "Gehalt"):
                    field = controls[("text", name)]
                    right = rects[("text", name)][0] + rects[("text", name)][2]
                    check(text_end(field) <= right, f"the text {text(field)!r} ends inside its field")
                check(not bars, "no scroll bar")
            else:
                check(frame == FRAME, f"frame stays {FRAME}: {frame}")
                check(m is not None and at96 is not None and abs(m - measured_height(at96) * dpi / 96) <= 2,
                      f"the controls are scaled by one text height ({m}) that grew with the dpi")
                check(len(bars) == 2, f"both scroll bars show: {len(bars)}")
                e = rects[("text", "Gehalt")]
                check(viewport[1] <= e[1] and e[1] + e[3] <= viewport[1] + viewport[3]
                      and viewport[0] <= e[0] < viewport[0] + viewport[2],
                      f"the focused Edit1 {e} is scrolled into view in {viewport}")
            check(program.wait_for_copy("660.625") == "660.625", "at start Edit1 has 660.625 selected")
            check(program.close() == 0, "closes with alt+F4 and exit code 0")
        return layout


def label(dpi, scaling):
    return f"{dpi} dpi, Qt scaling {'on' if scaling else 'off'}"


def main(check, argv):
    binary = os.path.abspath(argv[0])
    with AccessibilityBus() as bus:
        sweep(check, ROWS, label, lambda case, dpi, scaling, at96: drive(case, bus, binary, dpi, scaling, at96))


if __name__ == "__main__":
    sys.exit(run_test(main, X_PIECES, BUS_PIECES, DPI_PIECES, PYATSPI))
