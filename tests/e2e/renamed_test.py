#!/usr/bin/env python3
"""The real Veltrano under other file names, on Xvfb with openbox: the
application title (the file name cut at its first dot, the rest after the
first character lower-cased) labels the minimised window, while the caption
stays "Veltrano".

For each name the X server is asked for the window's icon name, EWMH
(_NET_WM_ICON_NAME, what taskbars show) and ICCCM (WM_ICON_NAME, what twm
and its kin write under an icon), and for its icon (_NET_WM_ICON), which
holds the renderings in data/ pixel for pixel at 32 and 64 pixels; the
window is minimised (WM_STATE Iconic) and restored (Normal) with Edit1 still
focused and selected.

Usage: renamed_test.py PATH_TO_VELTRANO
"""
import os
import shutil
import sys
import tempfile

from harness import run_test
from processes import run
from program import Program
from xdisplay import X_PIECES, VirtualDisplay

NAMES = [
    ("Veltrano", "Veltrano"),  # the shipped program: nothing changes
    ("my.prog.name", "my"),
]


def prop(program, name):
    """The property's text value as xprop prints it, quotes removed."""
    line = run("xprop", "-id", program.window, name, env=program.env)
    return line.split(" = ", 1)[1].strip('"') if " = " in line else None


DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data")


def icon_pixels(program):
    """{size: [ARGB as 32-bit numbers]} from the window's _NET_WM_ICON."""
    line = run("xprop", "-id", program.window, "-notype", "-f", "_NET_WM_ICON", "32c", "=$0+",
               "_NET_WM_ICON", env=program.env)
    if "=" not in line:
        return {}
    values = [int(v) & 0xFFFFFFFF for v in line.split("=", 1)[1].split(",")]
    icons, i = {}, 0
    while i + 2 <= len(values):
        width, height = values[i], values[i + 1]
        icons[width] = values[i + 2:i + 2 + width * height]
        i += 2 + width * height
    return icons


def rendering(size):
    """The icon's rendering as _NET_WM_ICON holds it: ARGB, not premultiplied."""
    with open(os.path.join(DATA, f"veltrano-{size}.rgba"), "rb") as f:
        data = f.read()
    return [(a << 24) | (r << 16) | (g << 8) | b for r, g, b, a in zip(*[iter(data)] * 4)]


def wm_state(program):
    return run("xprop", "-id", program.window, "WM_STATE", env=program.env)


def main(check, argv):
    binary = os.path.abspath(argv[0])
    folder = tempfile.mkdtemp(prefix="veltrano-renamed-")
    try:
        with VirtualDisplay() as display:
            for file_name, title in NAMES:
                path = os.path.join(folder, file_name)
                shutil.copy2(binary, path)  # a copy: a symbolic link would resolve to the original name
                with check.case(file_name) as case, Program(display, path) as program:
                    case(prop(program, "_NET_WM_NAME") == "Veltrano", "caption stays Veltrano")
                    case(prop(program, "_NET_WM_ICON_NAME") == title,
                         f"_NET_WM_ICON_NAME is {title!r}: {prop(program, '_NET_WM_ICON_NAME')!r}")
                    case(prop(program, "WM_ICON_NAME") == title,
                         f"WM_ICON_NAME is {title!r}: {prop(program, 'WM_ICON_NAME')!r}")
                    icons = icon_pixels(program)
                    for size in (32, 64):
                        wrong = sum(a != b for a, b in zip(icons.get(size, []), rendering(size)))
                        case(len(icons.get(size, [])) == size * size and wrong == 0,
                             f"_NET_WM_ICON at {size} is the rendering: {wrong} pixels differ, "
                             f"sizes {sorted(icons)}")
                    run("xdotool", "windowminimize", "--sync", program.window, env=program.env)
                    case(program.wait_until(lambda: "Iconic" in wm_state(program)), f"minimised: {wm_state(program)}")
                    run("xdotool", "windowactivate", "--sync", program.window, env=program.env)
                    case(program.wait_until(lambda: "Normal" in wm_state(program)), f"restored: {wm_state(program)}")
                    case(program.wait_for_copy("660.625") == "660.625", "after restoring, Edit1 selected")
                    case(program.close() == 0, "closes with alt+F4 and exit code 0")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    sys.exit(run_test(main, X_PIECES))
