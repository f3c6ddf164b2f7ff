#!/usr/bin/env python3
"""The real Veltrano binary on a virtual X server with a window manager,
driven by keyboard and mouse as a person would.

Usage: e2e_test.py PATH_TO_VELTRANO

Starts its own Xvfb (on a free display) and openbox, and stops both by their
process ids. Each edit's text is read by selecting it through the keyboard
(Tab selects the whole text) and copying it to the clipboard.
"""
import os
import subprocess
import sys
import tempfile
import time

STATES = [
    ("Pelvo", "660.625"),
    ("Rusna", "1553"),
    ("Tivok", "659.950000000186"),
    ("Gumel", "687.950000000186"),
    ("Sorvi", "1640.28999999911"),
    ("Nodka", "1911"),
    ("Kein weiterer Eintrag", "0 DM"),
    ("Kein weiterer Eintrag", "0 DM"),  # further clicks change nothing
]

failures = []
passes = 0


def check(condition, what):
    global passes
    if condition:
        passes += 1
    else:
        failures.append(what)
        print("FAIL:", what, flush=True)


def run(*args, env=None, timeout=10):
    return subprocess.run(args, env=env, capture_output=True, text=True, timeout=timeout).stdout.strip()


class VirtualDisplay:
    def __enter__(self):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=":" + number)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env["XDG_RUNTIME_DIR"] = tempfile.mkdtemp(prefix="veltrano-e2e-")
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(200):
            if "window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=self.env):
                break
            time.sleep(0.05)
        return self

    def __exit__(self, *exc):
        for p in (self.wm, self.xvfb):
            p.terminate()
            p.wait(timeout=10)


class Program:
    def __init__(self, display, binary, locale=None):
        self.env = dict(display.env)
        for var in ("LC_ALL", "LC_NUMERIC", "LANG", "LANGUAGE"):
            self.env.pop(var, None)
        if locale:
            self.env["LC_ALL"] = locale
        self.proc = subprocess.Popen([binary], env=self.env)
        self.window = run("xdotool", "search", "--sync", "--onlyvisible", "--name", "^Veltrano$",
                          env=self.env, timeout=20).splitlines()[0]
        self.wait_until(lambda: run("xdotool", "getactivewindow", env=self.env) == self.window)
        time.sleep(0.3)

    def wait_until(self, condition, seconds=5):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if condition():
                return True
            time.sleep(0.05)
        return False

    def key(self, *keys):
        run("xdotool", "key", "--clearmodifiers", "--delay", "30", *keys, env=self.env)
        time.sleep(0.15)

    def copied(self):
        """The focused edit's selected text, through the clipboard."""
        self.key("ctrl+c")
        return run("xclip", "-o", "-selection", "clipboard", env=self.env)

    def frame(self):
        info = run("xwininfo", "-id", self.window, env=self.env)
        field = {k.strip(): v.strip() for k, v in (l.split(":", 1) for l in info.splitlines() if ":" in l)}
        extents = run("xprop", "-id", self.window, "_NET_FRAME_EXTENTS", env=self.env)
        left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
        return (int(field["Absolute upper-left X"]) - left, int(field["Absolute upper-left Y"]) - top,
                int(field["Width"]) + left + right, int(field["Height"]) + top + bottom)

    def close(self):
        self.key("alt+F4")
        return self.proc.wait(timeout=10)


def drive(display, binary, locale, separator):
    program = Program(display, binary, locale)
    tag = f"[{locale or 'no locale'}]"
    check(program.frame() == (200, 99, 367, 173), f"{tag} frame at (200, 99), 367 x 173: {program.frame()}")
    check(run("xdotool", "getwindowname", program.window, env=program.env) == "Veltrano", f"{tag} title")

    for k, (name, pay) in enumerate(STATES):
        pay = pay.replace(".", separator)
        if k > 0:
            program.key("Tab")  # from the button round to Edit1
        check(program.copied() == pay, f"{tag} state {k + 1}: Edit1 selected and shows {pay!r}")
        program.key("Tab")
        check(program.copied() == name, f"{tag} state {k + 1}: Edit2 selected and shows {name!r}")
        if k == 0:
            program.key("Return")  # Enter in an edit does not press the button
            program.key("shift+Tab", "Tab")
            check(program.copied() == name, f"{tag} Enter in an edit leaves the worker shown")
        program.key("Tab")
        if k == 2:  # one click with the mouse on the button's centre
            run("xdotool", "mousemove", "--window", program.window, "204", "112", "click", "1", env=program.env)
            time.sleep(0.15)
        else:
            program.key("space" if k % 2 == 0 else "Return")

    check(program.close() == 0, f"{tag} closes with alt+F4 and exit code 0")


def main():
    binary = os.path.abspath(sys.argv[1])
    with VirtualDisplay() as display:
        drive(display, binary, None, ".")
        drive(display, binary, "de_DE.UTF-8", ",")
    print(f"{passes} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
