"""A virtual X server (Xvfb on a free display) with a window manager
(openbox), and what a test reads off an X server: the program's window
(find_window), its geometry (window_geometry, through xwininfo; window_frame
with the window manager's frame), whether a box lies in another (inside),
the clipboard. Every process started here is started through
processes.spawn and stopped by its id, and every folder made here is
removed.

This is the one place that starts a virtual display: the e2e tests, the
start-up benchmark (bench/startup.py), the package's test
(debian/tests/window-check) and the scripts (through with_display.py and
script/lib/window_shot.py) use it. The program on it is program.Program."""
import os
import shutil
import signal
import subprocess
import tempfile

from processes import Service, run, spawn, start_server, stop, wait_for

# What the program on a virtual display needs, here and in Program: program
# -> (what it is for, Debian package), for harness.needs().
X_PIECES = {"Xvfb": ("the virtual X server", "xvfb"), "openbox": ("the window manager", "openbox"),
            "xdotool": ("keyboard and mouse", "xdotool"), "xclip": ("the clipboard", "xclip"),
            "xprop": ("window properties", "x11-utils"), "xwininfo": ("window geometry", "x11-utils")}
# What a VirtualDisplay with a dpi of its own needs, likewise.
DPI_PIECES = {"xrdb": ("the desktop's dpi", "x11-xserver-utils")}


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
    def shown():
        try:
            return run("xdotool", "search", "--onlyvisible", "--name", "^Veltrano$", env=env).partition("\n")[0]
        except subprocess.TimeoutExpired:
            return None  # the server does not answer yet (an Xwayland still starting, a busy machine)
    window = wait_for(shown, seconds, process=proc)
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


class VirtualDisplay(Service):
    """A virtual X server on a free display, with a window manager (openbox)
    unless window_manager is False, a screen of size (width, height) pixels
    at a depth of depth bits (8: PseudoColor visuals first), the resolution
    dpi, if given, set as desktops set it (Xft.dpi, through xrdb), and a
    private runtime folder. env is the environment for programs on it:
    DISPLAY, XDG_RUNTIME_DIR, no WAYLAND_DISPLAY. On leaving, the window
    manager and the server are stopped by their process ids and the runtime
    folder is removed.

    Raises RuntimeError with the server's own message when it does not start.
    """

    def __init__(self, window_manager=True, size=(1024, 768), dpi=None, depth=24):
        if dpi and not window_manager:
            # With no client left (xrdb ends at once), the X server resets,
            # and the resolution with it.
            raise ValueError("a VirtualDisplay with a dpi needs its window manager")
        self.window_manager, self.size, self.dpi, self.depth = window_manager, size, dpi, depth
        self.xvfb = self.wm = None
        self.runtime_dir = None
        self.display = self.env = None

    def _start(self):
        self.xvfb, number = start_server(
            # -noreset: a server that resets when its last client leaves can
            # do so between a first short client (xprop asking for the window
            # manager) and the window manager's own connection, which then
            # fails; on a busy machine that happens.
            lambda fd: ["Xvfb", "-displayfd", str(fd), "-screen", "0", "%dx%dx%d" % (*self.size, self.depth),
                        "-nolisten", "tcp", "-noreset"],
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

    def kill_window_manager(self):
        """Kills the window manager (SIGKILL: it leaves its check property
        on the root window behind); the display has none from then on."""
        self.wm.send_signal(signal.SIGKILL)
        self.wm.wait()
        self.window_manager = False

    def _stop(self):
        stop(self.wm, self.xvfb)
        if self.runtime_dir:
            shutil.rmtree(self.runtime_dir, ignore_errors=True)


class Holder(Service):
    """A client that stays connected to the X server of a display, as a
    session's clients do: the server never goes without a client between a
    test's short ones, also after its window manager has gone."""

    def __init__(self, display):
        self.env = display.env
        self.proc = None

    def _start(self):
        self.proc = spawn(["xprop", "-root", "-spy", "WM_NAME"], env=self.env, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL)
        self.proc.stdout.readline()  # connected: it has printed the first value

    def _stop(self):
        stop(self.proc)
