#!/usr/bin/env python3
"""Runs a command on its own virtual X server (xdisplay.VirtualDisplay), with
a window manager unless --no-window-manager is given, and exits with the
command's exit code. The command sees DISPLAY, a private XDG_RUNTIME_DIR and
QT_QPA_PLATFORM=xcb.

Usage: with_display.py [--no-window-manager] COMMAND [ARGS...]
"""
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from processes import spawn, stop  # noqa: E402
from xdisplay import VirtualDisplay  # noqa: E402


def main(argv):
    window_manager = True
    if argv[:1] == ["--no-window-manager"]:
        window_manager, argv = False, argv[1:]
    if not argv:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    # Stopped from outside: leave through the context manager, which stops the
    # server and removes the runtime folder.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    with VirtualDisplay(window_manager=window_manager) as display:
        command = spawn(argv, env=dict(display.env, QT_QPA_PLATFORM="xcb"))  # dies with this one
        try:
            return command.wait()
        finally:
            stop(command)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
