#!/usr/bin/env python3
"""The real Veltrano under other file names, on Xvfb with openbox: the
application title (the file name cut at its first dot, the rest after the
first character lower-cased) labels the minimised window, while the caption
stays "Veltrano".

For each name the X server is asked for the window's icon name, EWMH
(_NET_WM_ICON_NAME, what taskbars show) and ICCCM (WM_ICON_NAME, what twm
and its kin write under an icon); the window is minimised (WM_STATE Iconic)
and restored (Normal) with Edit1 still focused and selected.

Usage: renamed_test.py PATH_TO_VELTRANO
"""
import os
import shutil
import sys
import tempfile

from harness import run_test
from program import Program
from xdisplay import X_PIECES, VirtualDisplay, run

NAMES = [
    ("Veltrano", "Veltrano"),  # the shipped program: nothing changes
    ("my.prog.name", "my"),
]


def prop(program, name):
    """The property's text value as xprop prints it, quotes removed."""
    line = run("xprop", "-id", program.window, name, env=program.env)
    return line.split(" = ", 1)[1].strip('"') if " = " in line else None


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
