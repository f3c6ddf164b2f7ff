#!/usr/bin/env python3
"""Runs a command on its own virtual X server with a window manager.

Usage: with_display.py COMMAND [ARGS...]
"""
import subprocess
import sys

from xdisplay import VirtualDisplay

with VirtualDisplay() as display:
    code = subprocess.run(sys.argv[1:], env=dict(display.env, QT_QPA_PLATFORM="xcb")).returncode
sys.exit(code)
