"""A virtual X server (Xvfb on a free display) with a window manager
(openbox), and a running Veltrano on it driven through the X server's
keyboard and mouse. Every process started here is stopped by its id."""
import os
import subprocess
import tempfile
import time

class Checks:
    """Counts checks and reports each failure as it happens."""

    def __init__(self):
        self.passed, self.failed = 0, []

    def __call__(self, condition, what):
        if condition:
            self.passed += 1
        else:
            self.failed.append(what)
            print("FAIL:", what, flush=True)
        return condition

    def summary(self):
        print(f"{self.passed} passed, {len(self.failed)} failed")
        return 1 if self.failed else 0


def run(*args, env=None, timeout=10):
    return subprocess.run(args, env=env, capture_output=True, text=True, timeout=timeout).stdout.strip()


class VirtualDisplay:
    """window_manager=False leaves the X server bare; size is the screen's
    width and height in pixels."""

    def __init__(self, window_manager=True, size=(1024, 768)):
        self.window_manager, self.size = window_manager, size

    def __enter__(self):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % self.size, "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=":" + number)
        # X only: with qt6-wayland installed, Qt would try Wayland first in a
        # Wayland session, then fall back to X.
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("XDG_SESSION_TYPE", None)
        self.env["XDG_RUNTIME_DIR"] = tempfile.mkdtemp(prefix="veltrano-e2e-")
        self.wm = None
        if not self.window_manager:
            return self
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(200):
            if "window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=self.env):
                break
            time.sleep(0.05)
        return self

    def __exit__(self, *exc):
        for p in (self.wm, self.xvfb):
            if p is None:
                continue
            p.terminate()
            p.wait(timeout=10)


class Program:
    def __init__(self, display, binary, locale=None, wrapper=(), extra_env=None):
        self.env = dict(display.env)
        for var in ("LC_ALL", "LC_NUMERIC", "LANG", "LANGUAGE"):
            self.env.pop(var, None)
        if locale:
            self.env["LC_ALL"] = locale
        self.env.update(extra_env or {})
        self.proc = subprocess.Popen([*wrapper, binary], env=self.env)
        self.window = run("xdotool", "search", "--sync", "--onlyvisible", "--name", "^Veltrano$",
                          env=self.env, timeout=120).splitlines()[0]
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

    def wait_for_copy(self, expected, seconds=10):
        """Copies the focused edit's text until it reads as expected."""
        deadline = time.time() + seconds
        text = self.copied()
        while text != expected and time.time() < deadline:
            time.sleep(0.2)
            text = self.copied()
        return text

    def frame(self):
        info = run("xwininfo", "-id", self.window, env=self.env)
        field = {k.strip(): v.strip() for k, v in (l.split(":", 1) for l in info.splitlines() if ":" in l)}
        extents = run("xprop", "-id", self.window, "_NET_FRAME_EXTENTS", env=self.env)
        left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
        return (int(field["Absolute upper-left X"]) - left, int(field["Absolute upper-left Y"]) - top,
                int(field["Width"]) + left + right, int(field["Height"]) + top + bottom)

    def close(self, seconds=10):
        self.key("alt+F4")
        return self.proc.wait(timeout=seconds)


