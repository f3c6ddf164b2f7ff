#!/usr/bin/env python3
"""The real Veltrano on GNOME Shell on X11 (on Xvfb): the checks of desktop_checks.py."""
import sys

from desktop_checks import PIECES, on_desktop
from harness import run_test
from gnome import GnomeX11, GNOME_PIECES


def main(check, argv):
    on_desktop(check, argv, GnomeX11)


if __name__ == "__main__":
    sys.exit(run_test(main, *PIECES, GNOME_PIECES))
