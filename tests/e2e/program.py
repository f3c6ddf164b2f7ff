"""The program under test, on any desktop the tests start: one class,
Program, whose behaviour follows its desktop (anything with `env`, the
environment for its clients):

- on an X server with a window manager (xdisplay.VirtualDisplay, a GNOME or
  KWin session on X, an Xwayland with openbox): started once its X window
  shows and the window manager has activated it;
- on an X server with no window manager (VirtualDisplay(window_manager=
  False)): once its window shows, nothing activates it;
- on Wayland (desktop.wayland: weston, GNOME Shell, KWin): once its controls
  show on the accessibility bus (given bus=); a Wayland client's window has
  no place a test can ask for.

Made, it runs; as a context manager it is stopped on leaving if it still
runs. Keys go through the desktop's own input where it has one
(desktop.key), else through XTEST (xdotool).
"""
import time

from accessibility_bus import text, window_controls
from processes import Service, run, spawn, stop, wait_for
from xdisplay import clipboard, find_window, window_frame, window_geometry


class Program(Service):
    """The program (under wrapper, with arguments, if given) on the desktop, with the bus's
    environment if given, extra_env's variables set (None: unset). Started
    once its window shows within seconds (RuntimeError, as find_window, if
    not); must_show=False leaves `window` None instead, wait=False waits for
    nothing (a test of the program's first moments). `seconds_to_show` is
    how long the window took, or the program to end."""

    def __init__(self, desktop, binary, locale=None, wrapper=(), arguments=(), bus=None, extra_env=None, seconds=120,
                 wait=True, must_show=True, **popen_args):
        self.desktop, self.binary, self.wrapper, self.arguments = desktop, binary, wrapper, arguments
        self.wayland = getattr(desktop, "wayland", False)
        self.env = dict(desktop.env)
        for var in ("LC_ALL", "LC_NUMERIC", "LANG", "LANGUAGE"):
            self.env.pop(var, None)
        if locale:
            self.env["LC_ALL"] = locale
        self.env.update(bus.env if bus else {})
        for var, value in (extra_env or {}).items():
            if value is None:
                self.env.pop(var, None)
            else:
                self.env[var] = value
        if self.wayland and "ASAN_OPTIONS" in self.env:
            # Under the sanitizers: Qt's Wayland plugin leaves its keyboard
            # state (libxkbcommon), proxies (libwayland-client) and memory of
            # a shell plugin it has unloaded at exit. Memory errors still
            # fail the run; leaks are the leak test's (valgrind, on X).
            self.env["ASAN_OPTIONS"] += ":detect_leaks=0"
        self.bus, self.seconds, self.wait, self.must_show = bus, seconds, wait, must_show
        self.popen_args = popen_args
        self.proc = self.window = self._controls = self.seconds_to_show = None
        self.last_copy = None
        self.start()

    def _start(self):
        began = time.time()
        self.proc = spawn([*self.wrapper, self.binary, *self.arguments], env=self.env, **self.popen_args)
        if not self.wait:
            return
        if self.wayland:
            if self.bus:
                self.controls(self.seconds)
        else:
            try:
                self.window = find_window(self.env, self.proc, self.seconds)
            except RuntimeError:
                if self.must_show:
                    raise
        self.seconds_to_show = time.time() - began
        if self.window and getattr(self.desktop, "window_manager", True):
            self.settle()

    def _stop(self):
        stop(self.proc)

    def settle(self):
        """Waits until the window manager has activated the window."""
        self.wait_until(lambda: run("xdotool", "getactivewindow", env=self.env) == self.window)
        time.sleep(0.3)

    def wait_until(self, condition, seconds=5):
        return wait_for(condition, seconds, step=0.05) is not None

    def key(self, *keys):
        desktop_key = getattr(self.desktop, "key", None)
        if desktop_key:
            for k in keys:
                desktop_key(k)
            return
        run("xdotool", "key", "--clearmodifiers", "--delay", "30", *keys, env=self.env)
        time.sleep(0.15)

    def close(self, seconds=10):
        """Alt+F4; the exit code (subprocess.TimeoutExpired if the program
        has not ended within the time)."""
        self.key("alt+F4")
        return self.proc.wait(timeout=seconds)

    # The X window.

    def geometry(self):
        """(x, y, width, height) of the window on the screen, without its frame."""
        return window_geometry(self.env, self.window)

    def frame(self):
        """(x, y, width, height) of the window with the window manager's frame."""
        return window_frame(self.env, self.window)

    def copied(self):
        """The focused edit's selected text, through the clipboard."""
        self.key("ctrl+c")
        return clipboard(self.env)

    def wait_for_copy(self, expected, seconds=10, step=0.2):
        """Copies the focused edit's text until it reads as expected; the
        last text copied (also in last_copy)."""
        def reads_as_expected():
            self.last_copy = self.copied()
            return self.last_copy == expected
        wait_for(reads_as_expected, seconds, step=step)
        return self.last_copy

    # The controls, through AT-SPI (with bus=).

    def controls(self, seconds=30):
        """{(role, name): accessible} of the window (accessibility_bus.
        window_controls); RuntimeError when they do not show in time."""
        if self._controls is None:
            self._controls = window_controls(self.proc.pid, seconds)
            if self._controls is None:
                raise RuntimeError(f"the window's controls did not appear on the accessibility bus within {seconds} s"
                                   + ("" if self.proc.poll() is None else f" (exit code {self.proc.returncode})"))
        return self._controls

    def control(self, role, name):
        return self.controls()[(role, name)]

    def texts(self):
        """The name field's and the pay field's texts."""
        return text(self.control("text", "Name")), text(self.control("text", "Gehalt"))

    def active(self, seconds=20):
        """Whether the window is active (it has the keyboard, as the program
        tells AT-SPI) within the time."""
        import pyatspi
        frame = self.control("frame", "Veltrano")
        return wait_for(lambda: frame.getState().contains(pyatspi.STATE_ACTIVE), seconds=seconds, step=0.1) is not None

    def has_keyboard(self, name, expected):
        """Whether the named field has the focus with its whole text
        `expected` selected (AT-SPI on Wayland, the clipboard on X)."""
        if self.wayland:
            import pyatspi
            field = self.control("text", name)

            def selected():
                t = field.queryText()
                selection = t.getSelection(0) if t.getNSelections() else None
                return field.getState().contains(pyatspi.STATE_FOCUSED) and selection == (0, len(expected))
            return wait_for(selected, seconds=10)
        return self.wait_for_copy(expected, seconds=10, step=0.3) == expected




class Terminal:
    """No desktop: the program started from a terminal with the environment
    env (no display, or Qt's offscreen platform), for a Program that waits
    for nothing."""

    def __init__(self, env):
        self.env = env
