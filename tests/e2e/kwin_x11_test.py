#!/usr/bin/env python3
"""The real Veltrano on KWin on X11 (on Xvfb): the checks of desktop_checks.py."""
import sys

from desktop_checks import PIECES, on_desktop
from harness import run_test
from kwin import KWinX11, KWIN_X11_PIECES


def main(check, argv):
    on_desktop(check, argv, KWinX11)


if __name__ == "__main__":
    sys.exit(run_test(main, *PIECES, KWIN_X11_PIECES))
