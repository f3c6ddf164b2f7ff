#!/usr/bin/env python3
"""The real Veltrano on KWin on Wayland (its virtual back end) and through
its Xwayland: the checks of desktop_checks.py."""
import sys

from desktop_checks import PIECES, on_desktop
from harness import run_test
from kwin import KWinWayland, KWIN_WAYLAND_PIECES


def main(check, argv):
    on_desktop(check, argv, KWinWayland, xwayland=True)


if __name__ == "__main__":
    sys.exit(run_test(main, *PIECES, KWIN_WAYLAND_PIECES))
