"""A virtual X server (Xvfb on a free display) with a window manager
(openbox), and a running Veltrano on it driven through the X server's
keyboard and mouse. Every process started here is stopped by its id, and
every folder made here is removed. Each is started through spawn(), so that
it dies with the test also when the test itself is killed (ctest kills a test
at its timeout with SIGKILL, which no clean-up code sees).

This is the one place that starts a virtual display: the e2e tests, the
start-up benchmark (bench/startup.py), the package's test
(debian/tests/window-check) and the scripts (through with_display.py and
window_shot.py) use it. It is also the one place for what they do there, each
written once: waiting with a deadline (wait_for), finding the program's window
(find_window), its geometry (window_geometry, through xwininfo), whether a
box lies in another (inside), and reading a field through the clipboard
(Program.wait_for_copy)."""
import ctypes
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

# What the program on a virtual display needs, here and in Program: program
# -> (what it is for, Debian package), for missing().
X_PIECES = {"Xvfb": ("the virtual X server", "xvfb"), "openbox": ("the window manager", "openbox"),
            "xdotool": ("keyboard and mouse", "xdotool"), "xclip": ("the clipboard", "xclip"),
            "xprop": ("window properties", "x11-utils"), "xwininfo": ("window geometry", "x11-utils")}
# What a VirtualDisplay with a dpi of its own needs, likewise.
DPI_PIECES = {"xrdb": ("the desktop's dpi", "x11-xserver-utils")}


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


def missing(pieces):
    """The (what, Debian package) pairs whose program is not there: pieces
    maps a program name or absolute path to (what it is for, package)."""
    return [(f"{path}: {what}", package) for path, (what, package) in pieces.items()
            if not (os.access(path, os.X_OK) if os.path.isabs(path) else shutil.which(path))]


def report_missing(absent):
    """Names each missing piece and its package; the exit code of a test
    that cannot run."""
    for what, package in absent:
        print(f"MISSING {what} (Debian package {package}; script/bootstrap installs it)", flush=True)
    return 1


_PR_SET_PDEATHSIG = 1
_prctl = ctypes.CDLL(None, use_errno=True).prctl


def spawn(args, death_signal=signal.SIGKILL, **popen_args):
    """subprocess.Popen(args, **popen_args) for a process that must not
    outlive this one: the kernel sends it death_signal when this process
    ends, however it ends (PR_SET_PDEATHSIG, set in the child before it
    executes args). Reparented (to a subreaper, as accessibility_bus.py makes this
    process), the child keeps the setting, and it fires when the new parent
    ends. Call it from the main thread: the signal comes when the thread that
    started the child ends."""
    parent = os.getpid()

    def die_with_parent():
        _prctl(_PR_SET_PDEATHSIG, death_signal, 0, 0, 0)
        if os.getppid() != parent:  # the parent ended before the request
            os._exit(1)
    return subprocess.Popen(args, preexec_fn=die_with_parent, **popen_args)


def run(*args, env=None, timeout=10):
    return subprocess.run(args, env=env, capture_output=True, text=True, timeout=timeout).stdout.strip()


def wait_for(condition, seconds=20, step=0.1, process=None):
    """condition()'s first true value within the time, else None; asked
    every step seconds. Given a process (a Popen) that the condition waits
    on, the wait gives up as soon as that process has ended. The one
    deadline loop of the tests: wait with it, not with a loop of one's own."""
    deadline = time.time() + seconds
    while True:
        value = condition()
        if value or time.time() > deadline or (process is not None and process.poll() is not None):
            return value or None
        time.sleep(step)


def stop(*procs, seconds=10):
    """Ends each process that still runs (killed if it does not end within
    the time) and collects it."""
    for p in procs:
        if p is not None and p.poll() is None:
            p.terminate()
            try:
                p.wait(timeout=seconds)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


def finish(proc, seconds=10):
    """Waits for a process that has been asked to end (its input closed, say)
    to end by itself; kills it if it does not within the time."""
    try:
        proc.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def start_server(command, what, env=None, seconds=60):
    """Starts a server that writes one line, once it accepts clients, to the
    descriptor it is given: command(fd) is its command line. Returns the
    process and that line (a display number, a bus address); raises
    RuntimeError with the server's own message when no line comes."""
    log = tempfile.TemporaryFile()
    read_fd, write_fd = os.pipe()
    proc = spawn(command(write_fd), env=env, pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=log)
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        ready, _, _ = select.select([f], [], [], seconds)
        line = f.readline().strip() if ready else ""
    with log:
        if not line:
            stop(proc)
            log.seek(0)
            message = log.read().decode(errors="replace").strip()
            raise RuntimeError(f"{what} did not start: {message or 'no message'}")
    return proc, line


def start_window_manager(env):
    """openbox on the X server of env, once it announces itself."""
    wm = spawn(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not wait_for(lambda: "window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=env), 30,
                    step=0.05, process=wm):
        stop(wm)
        raise RuntimeError(f"openbox did not start on {env['DISPLAY']}")
    return wm


def find_window(env, proc, seconds=120):
    """The id of the visible window captioned "Veltrano" on the X server of
    env, once it shows. Raises RuntimeError when proc, the program, ends
    first or no such window shows within the time."""
    window = wait_for(lambda: run("xdotool", "search", "--onlyvisible", "--name", "^Veltrano$", env=env)
                      .partition("\n")[0], seconds, process=proc)
    if window:
        return window
    if proc.poll() is not None:
        raise RuntimeError(f"Veltrano ended (exit code {proc.returncode}) before its window appeared")
    raise RuntimeError(f"no Veltrano window appeared within {seconds} seconds")


def window_geometry(env, window):
    """(x, y, width, height) of the X window on the screen, without the
    window manager's frame (xwininfo)."""
    info = dict(line.split(":", 1) for line in run("xwininfo", "-id", window, env=env).splitlines() if ":" in line)
    info = {key.strip(): value.strip() for key, value in info.items()}
    return tuple(int(info[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def window_frame(env, window):
    """(x, y, width, height) of the X window on the screen with the window
    manager's frame (_NET_FRAME_EXTENTS around it)."""
    x, y, width, height = window_geometry(env, window)
    extents = run("xprop", "-id", window, "_NET_FRAME_EXTENTS", env=env)
    left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
    return (x - left, y - top, width + left + right, height + top + bottom)


def clipboard(env):
    """The text on the X server's clipboard."""
    return run("xclip", "-o", "-selection", "clipboard", env=env)


def inside(rect, area, tolerance=0):
    """Whether the rectangle (x, y, width, height) lies in the area, each
    edge allowed to stand out by up to tolerance pixels."""
    return (rect[0] >= area[0] - tolerance and rect[1] >= area[1] - tolerance
            and rect[0] + rect[2] <= area[0] + area[2] + tolerance
            and rect[1] + rect[3] <= area[1] + area[3] + tolerance)


class Service:
    """Something a test starts and stops, used as a context manager:
    _start() starts its pieces and __exit__() stops whichever of them run.
    When _start() fails, what it had started is stopped before the error
    goes on."""

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self


class VirtualDisplay(Service):
    """A virtual X server on a free display, with a window manager (openbox)
    unless window_manager is False, a screen of size (width, height) pixels,
    the resolution dpi, if given, set as desktops set it (Xft.dpi, through
    xrdb), and a private runtime folder. env is the
    environment for programs on it: DISPLAY, XDG_RUNTIME_DIR, no
    WAYLAND_DISPLAY. On leaving, the window manager and the server are
    stopped by their process ids and the runtime folder is removed.

    Raises RuntimeError with the server's own message when it does not start.
    """

    def __init__(self, window_manager=True, size=(1024, 768), dpi=None):
        if dpi and not window_manager:
            # With no client left (xrdb ends at once), the X server resets,
            # and the resolution with it.
            raise ValueError("a VirtualDisplay with a dpi needs its window manager")
        self.window_manager, self.size, self.dpi = window_manager, size, dpi
        self.xvfb = self.wm = None
        self.runtime_dir = None
        self.display = self.env = None

    def _start(self):
        self.xvfb, number = start_server(
            # -noreset: a server that resets when its last client leaves can
            # do so between a first short client (xprop asking for the window
            # manager) and the window manager's own connection, which then
            # fails; on a busy machine that happens.
            lambda fd: ["Xvfb", "-displayfd", str(fd), "-screen", "0", "%dx%dx24" % self.size, "-nolisten", "tcp",
                        "-noreset"],
            "Xvfb")
        self.display = ":" + number
        self.runtime_dir = tempfile.mkdtemp(prefix="veltrano-display-")
        self.env = dict(os.environ, DISPLAY=self.display, XDG_RUNTIME_DIR=self.runtime_dir)
        # X only: with qt6-wayland installed, Qt would try Wayland first in a
        # Wayland session, then fall back to X.
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("XDG_SESSION_TYPE", None)
        if self.window_manager:
            self.wm = start_window_manager(self.env)
        if self.dpi:
            subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {self.dpi}\n", text=True, env=self.env, check=True,
                           timeout=10)

    def __exit__(self, *exc):
        stop(self.wm, self.xvfb)
        if self.runtime_dir:
            shutil.rmtree(self.runtime_dir, ignore_errors=True)


class Program:
    """The program on a display (under wrapper, if given), started once its
    window shows (within seconds; RuntimeError, as find_window, if not) and
    has settled. As a context manager, it is stopped on leaving if it still
    runs."""

    def __init__(self, display, binary, locale=None, wrapper=(), extra_env=None, seconds=120):
        self.env = dict(display.env)
        for var in ("LC_ALL", "LC_NUMERIC", "LANG", "LANGUAGE"):
            self.env.pop(var, None)
        if locale:
            self.env["LC_ALL"] = locale
        self.env.update(extra_env or {})
        self.proc = spawn([*wrapper, binary], env=self.env)
        self.window = find_window(self.env, self.proc, seconds)
        self.settle()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        stop(self.proc)

    def settle(self):
        """Waits until the window manager has activated the window."""
        self.wait_until(lambda: run("xdotool", "getactivewindow", env=self.env) == self.window)
        time.sleep(0.3)

    def wait_until(self, condition, seconds=5):
        return wait_for(condition, seconds, step=0.05) is not None

    def key(self, *keys):
        run("xdotool", "key", "--clearmodifiers", "--delay", "30", *keys, env=self.env)
        time.sleep(0.15)

    def copied(self):
        """The focused edit's selected text, through the clipboard."""
        self.key("ctrl+c")
        return clipboard(self.env)

    def wait_for_copy(self, expected, seconds=10):
        """Copies the focused edit's text until it reads as expected; the
        last text copied."""
        copied = None

        def reads_as_expected():
            nonlocal copied
            copied = self.copied()
            return copied == expected
        wait_for(reads_as_expected, seconds, step=0.2)
        return copied

    def geometry(self):
        """(x, y, width, height) of the window on the screen, without its frame."""
        return window_geometry(self.env, self.window)

    def frame(self):
        """(x, y, width, height) of the window with the window manager's frame."""
        return window_frame(self.env, self.window)

    def close(self, seconds=10):
        self.key("alt+F4")
        return self.proc.wait(timeout=seconds)


