"""The desktops beyond xdisplay.py's Xvfb with openbox: a Wayland compositor
(weston on its headless back end), an X server on that compositor (Xwayland
with openbox), the program on an X server with no window manager, and a
private accessibility bus through which the window's controls are read and
pressed (AT-SPI, as a screen reader sees them).

Every process started here is stopped by its id; sockets, runtime folders
and buses are private to the run.
"""
import glob
import os
import shutil
import struct
import subprocess
import tempfile
import time
import zlib

from xdisplay import Program, run


def wait_for(condition, seconds=20, step=0.1):
    """condition()'s first true value within the time, else None."""
    deadline = time.time() + seconds
    while True:
        value = condition()
        if value or time.time() > deadline:
            return value or None
        time.sleep(step)


def stop(*procs):
    for p in procs:
        if p is not None and p.poll() is None:
            p.terminate()
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


def read_png(path):
    """(width, height, rows): an 8-bit RGB or RGBA PNG's rows of (r, g, b)
    bytes, alpha dropped; enough for the compositor's screenshots."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    pos, compressed, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", data[pos + 8:pos + 21])
        elif kind == b"IDAT":
            compressed += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA without interlace is read")
    bpp = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(compressed), width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride if kind else 0):  # undo the row's filter
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        rows.append(bytes(line) if bpp == 3 else bytes(v for i, v in enumerate(line) if i % 4 != 3))
    return width, height, rows


class Weston:
    """weston on its headless back end with the pixman renderer, so that a
    screenshot shows what the clients drew: one 640 x 480 output, a solid
    background, no panel, no on-screen keyboard; scale 2 makes it a
    high-dpi output of twice as many pixels. `env` is for its clients: its
    private XDG_RUNTIME_DIR and WAYLAND_DISPLAY, and no DISPLAY."""

    BACKGROUND = (0x20, 0x4A, 0x87)
    SIZE = (640, 480)  # the output in logical pixels; its screenshots have scale times as many

    def __init__(self, scale=1):
        self.scale = scale

    def __enter__(self):
        self.runtime = tempfile.mkdtemp(prefix="veltrano-wayland-")  # mode 0700
        config = os.path.join(self.runtime, "weston.ini")
        with open(config, "w") as f:
            f.write("[shell]\nbackground-color=0xff%02x%02x%02x\nbackground-image=\n"
                    "panel-position=none\n[input-method]\npath=\n" % self.BACKGROUND)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY="wayland-veltrano")
        for var in ("DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"):  # Qt picks Wayland itself
            self.env.pop(var, None)
        # --debug lets weston-screenshooter read the output.
        self.proc = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--debug",
             "--width=%d" % self.SIZE[0], "--height=%d" % self.SIZE[1], f"--scale={self.scale}",
             f"--config={config}", "--socket=wayland-veltrano", f"--log={self.runtime}/weston.log"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_for(lambda: os.path.exists(os.path.join(self.runtime, "wayland-veltrano"))):
            stop(self.proc)
            raise RuntimeError("weston did not start")
        return self

    def __exit__(self, *exc):
        stop(self.proc)
        shutil.rmtree(self.runtime, ignore_errors=True)

    def outline(self):
        """(x, y, width, height) of everything on the output that is not the
        background, from a screenshot; None when there is nothing."""
        folder = tempfile.mkdtemp(dir=self.runtime)
        subprocess.run(["weston-screenshooter"], env=self.env, cwd=folder, timeout=20,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shots = glob.glob(os.path.join(folder, "*.png"))
        if not shots:
            return None
        width, height, rows = read_png(shots[0])
        shutil.rmtree(folder)
        background = bytes(self.BACKGROUND)
        plain = background * width
        left, right, top, bottom = width, -1, None, None
        for y, row in enumerate(rows):
            if row == plain:
                continue
            xs = [x for x in range(width) if row[3 * x:3 * x + 3] != background]
            left, right = min(left, xs[0]), max(right, xs[-1])
            top = y if top is None else top
            bottom = y
        return None if top is None else (left, top, right - left + 1, bottom - top + 1)


class XwaylandDisplay:
    """An X server on the compositor: Xwayland as one of weston's clients (its
    root window shown as a desktop on the output), on a free display, with
    openbox as its window manager. Like VirtualDisplay, `env` is for clients;
    it keeps WAYLAND_DISPLAY, as a Wayland session does."""

    def __init__(self, compositor):
        self.compositor = compositor

    def __enter__(self):
        read_fd, write_fd = os.pipe()
        self.xwayland = subprocess.Popen(
            ["Xwayland", "-displayfd", str(write_fd), "-nolisten", "tcp", "-noreset"],
            env=self.compositor.env, pass_fds=(write_fd,),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            stop(self.xwayland)
            raise RuntimeError("Xwayland did not start")
        self.env = dict(self.compositor.env, DISPLAY=":" + number)
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: "window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=self.env))
        return self

    def __exit__(self, *exc):
        stop(self.wm, self.xwayland)


class BareProgram(Program):
    """The program on an X server with no window manager: nothing frames or
    activates its window, so nothing is waited for beyond its being shown."""

    def __init__(self, display, binary):
        self.env = dict(display.env)
        for var in ("LC_ALL", "LC_NUMERIC", "LANG", "LANGUAGE"):
            self.env.pop(var, None)
        self.proc = subprocess.Popen([binary], env=self.env)
        self.window = run("xdotool", "search", "--sync", "--onlyvisible", "--name", "^Veltrano$",
                          env=self.env, timeout=120).splitlines()[0]

    def geometry(self):
        """(x, y, width, height) of the window on the screen."""
        info = dict(l.strip().split(":", 1) for l in run("xwininfo", "-id", self.window, env=self.env)
                    .splitlines() if ":" in l)
        return tuple(int(info[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                            "Width", "Height"))


class AccessibilityBus:
    """A private D-Bus session with the accessibility bus on it
    (at-spi-bus-launcher), read from this process through pyatspi. Give a
    program `env` (the session's address, and Qt's switch that turns its
    AT-SPI bridge on without a screen reader running). One per process:
    pyatspi keeps the first bus it finds."""

    def __enter__(self):
        # The launcher puts the accessibility bus's socket in the runtime
        # folder (in ~/.cache without one), so each bus gets its own.
        self.runtime = tempfile.mkdtemp(prefix="veltrano-a11y-")
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        env.pop("DISPLAY", None)  # the bus is found through the session, not an X root window
        read_fd, write_fd = os.pipe()
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={write_fd}"],
            env=env, pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            address = f.readline().strip()
        if not address:
            stop(self.daemon)
            raise RuntimeError("dbus-daemon did not start")
        self.env = {"DBUS_SESSION_BUS_ADDRESS": address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
        self.launcher = subprocess.Popen(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1"],
            env=dict(env, **self.env), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_for(lambda: os.path.exists(os.path.join(self.runtime, "at-spi", "bus"))):
            stop(self.launcher, self.daemon)
            raise RuntimeError("at-spi-bus-launcher did not start the accessibility bus")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        import pyatspi  # connects through this process's session address
        self.atspi = pyatspi
        return self

    def __exit__(self, *exc):
        stop(self.launcher, self.daemon)
        shutil.rmtree(self.runtime, ignore_errors=True)

    def controls(self, pid, seconds=30):
        """{(role, name): accessible} of the program's window with that process
        id, once its two fields show more than their initial texts; None if
        that does not happen in time."""
        def tree():
            desktop = self.atspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.get_process_id() == pid:
                    found = {(node.getRoleName(), node.name): node for node in descendants(app)}
                    texts = [text(found.get(("text", n))) for n in ("Name", "Gehalt")]
                    if None not in texts and "Edit1" not in texts and "Edit2" not in texts:
                        return found
            return None
        return wait_for(tree, seconds)

    def extents(self, accessible):
        e = accessible.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)
        return (e.x, e.y, e.width, e.height)

    def showing(self, accessible):
        return accessible.getState().contains(self.atspi.STATE_SHOWING)

    def press(self, accessible):
        action = accessible.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("Press") if "Press" in names else 0)


def descendants(accessible):
    """The accessible and everything below it."""
    stack = [accessible]
    while stack:
        node = stack.pop()
        yield node
        stack.extend(node.getChildAtIndex(j) for j in range(node.childCount))


def text(accessible):
    """The whole text of an accessible with a text interface, else None."""
    if accessible is None:
        return None
    try:
        return accessible.queryText().getText(0, -1)
    except NotImplementedError:
        return None
