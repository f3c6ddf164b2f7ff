"""A virtual X server (Xvfb on a free display) with a window manager
(openbox), and a running Veltrano on it driven through the X server's
keyboard and mouse. Every process started here is stopped by its id, and
every folder made here is removed.

This is the one place that starts a virtual display: the e2e tests, the
start-up benchmark (bench/startup.py) and the scripts (through
with_display.py) use it."""
import os
import select
import shutil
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
    """A virtual X server on a free display, with a window manager (openbox)
    unless window_manager is False, a screen of size (width, height) pixels,
    and a private runtime folder. env is the
    environment for programs on it: DISPLAY, XDG_RUNTIME_DIR, no
    WAYLAND_DISPLAY. On leaving, the window manager and the server are
    stopped by their process ids and the runtime folder is removed.

    Raises RuntimeError with the server's own message when it does not start.
    """

    def __init__(self, window_manager=True, size=(1024, 768)):
        self.window_manager, self.size = window_manager, size
        self.xvfb = self.wm = None
        self.runtime_dir = None
        self.display = self.env = None

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start(self):
        self._xvfb_log = tempfile.TemporaryFile()
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % self.size, "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=self._xvfb_log)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:  # the server writes its display number once it accepts clients
            ready, _, _ = select.select([f], [], [], 60)
            number = f.readline().strip() if ready else ""
        if not number:
            self._xvfb_log.seek(0)
            message = self._xvfb_log.read().decode(errors="replace").strip()
            raise RuntimeError(f"Xvfb did not start: {message or 'no message'}")
        self.display = ":" + number
        self.runtime_dir = tempfile.mkdtemp(prefix="veltrano-display-")
        self.env = dict(os.environ, DISPLAY=self.display, XDG_RUNTIME_DIR=self.runtime_dir)
        # X only: with qt6-wayland installed, Qt would try Wayland first in a
        # Wayland session, then fall back to X.
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("XDG_SESSION_TYPE", None)
        if self.window_manager:
            self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.time() + 30
            while "window id" not in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=self.env):
                if time.time() > deadline or self.wm.poll() is not None:
                    raise RuntimeError(f"openbox did not start on {self.display}")
                time.sleep(0.05)

    def __exit__(self, *exc):
        for p in (self.wm, self.xvfb):
            if p is not None and p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        if self.runtime_dir:
            shutil.rmtree(self.runtime_dir, ignore_errors=True)
        if getattr(self, "_xvfb_log", None):
            self._xvfb_log.close()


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


