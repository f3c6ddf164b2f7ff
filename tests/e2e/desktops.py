"""The desktops beyond xdisplay.py's Xvfb with openbox: a Wayland compositor
(weston on its headless back end), an X server on that compositor (Xwayland
with openbox), and the program on an X server with no window manager; and
what the sessions of GNOME Shell (gnome.py) and KWin (kwin.py) share: keys by
their Linux input codes, which both compositors' input interfaces take,
screenshots as rows of RGB bytes, the window's outline as what changed on the
screen since before it opened, private folders and calls on the session bus;
the window's outline on the screen.

Every process started here is stopped by its id, and dies with the test
when the test is killed (processes.spawn); sockets and runtime folders are
private to the run.
"""
import glob
import os
import shutil
import struct
import subprocess
import tempfile
import zlib

from processes import Service, spawn, start_server, stop, wait_for
from xdisplay import start_window_manager

# What the Wayland desktops need, as xdisplay.X_PIECES.
WAYLAND_PIECES = {"weston": ("the Wayland compositor", "weston"),
                  "weston-screenshooter": ("the compositor's screenshots", "weston"),
                  "Xwayland": ("the X server on the compositor", "xwayland")}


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


class Weston(Service):
    """weston on its headless back end with the pixman renderer, so that a
    screenshot shows what the clients drew: one 640 x 480 output, a solid
    background, no panel, no on-screen keyboard; scale 2 makes it a
    high-dpi output of twice as many pixels. `env` is for its clients: its
    private XDG_RUNTIME_DIR and WAYLAND_DISPLAY, and no DISPLAY."""

    wayland = True
    BACKGROUND = (0x20, 0x4A, 0x87)
    SIZE = (640, 480)  # the output in logical pixels; its screenshots have scale times as many

    def __init__(self, scale=1):
        self.scale = scale
        self.proc = self.runtime = None

    def _start(self):
        self.runtime = tempfile.mkdtemp(prefix="veltrano-wayland-")  # mode 0700
        config = os.path.join(self.runtime, "weston.ini")
        with open(config, "w") as f:
            f.write("[shell]\nbackground-color=0xff%02x%02x%02x\nbackground-image=\n"
                    "panel-position=none\n[input-method]\npath=\n" % self.BACKGROUND)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY="wayland-veltrano")
        for var in ("DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"):  # Qt picks Wayland itself
            self.env.pop(var, None)
        # --debug lets weston-screenshooter read the output.
        self.proc = spawn(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--debug",
             "--width=%d" % self.SIZE[0], "--height=%d" % self.SIZE[1], f"--scale={self.scale}",
             f"--config={config}", "--socket=wayland-veltrano", f"--log={self.runtime}/weston.log"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_for(lambda: os.path.exists(os.path.join(self.runtime, "wayland-veltrano"))):
            raise RuntimeError("weston did not start")

    def _stop(self):
        stop(self.proc)
        if self.runtime:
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
        empty = (width, height, [bytes(self.BACKGROUND) * width] * height)
        return changed_outline(empty, (width, height, rows))


class XwaylandDisplay(Service):
    """An X server on the compositor: Xwayland as one of weston's clients (its
    root window shown as a desktop on the output), on a free display, with
    openbox as its window manager. Like VirtualDisplay, `env` is for clients;
    it keeps WAYLAND_DISPLAY, as a Wayland session does."""

    def __init__(self, compositor):
        self.compositor = compositor
        self.xwayland = self.wm = None

    def _start(self):
        self.xwayland, number = start_server(
            lambda fd: ["Xwayland", "-displayfd", str(fd), "-nolisten", "tcp", "-noreset"], "Xwayland",
            env=self.compositor.env)
        self.env = dict(self.compositor.env, DISPLAY=":" + number)
        self.wm = start_window_manager(self.env)

    def _stop(self):
        stop(self.wm, self.xwayland)


# Linux input event codes (linux/input-event-codes.h) of the keys the tests press.
KEYS = {"Escape": 1, "Tab": 15, "space": 57, "alt": 56, "ctrl": 29, "shift": 42, "super": 125, "F4": 62,
        "Next": 109, "h": 35, "c": 46, "7": 8, "8": 9}


def key_codes(combination):
    """"alt+F4" -> [56, 62]: the codes to press in order and release in reverse."""
    return [KEYS[k] for k in combination.split("+")]


def write_png(path, width, height, rows):
    """Writes rows of RGB bytes as an 8-bit RGB PNG."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def changed_outline(before, after, skip_top=0):
    """(x, y, width, height) of the pixels that differ between two screenshots
    (width, height, rows) of the same size, rows above skip_top left out;
    None when nothing differs."""
    width, height, rows_before = before
    _, _, rows_after = after
    left, right, top, bottom = width, -1, None, None
    for y in range(skip_top, height):
        a, b = rows_before[y], rows_after[y]
        if a == b:
            continue
        xs = [x for x in range(width) if a[3 * x:3 * x + 3] != b[3 * x:3 * x + 3]]
        left, right = min(left, xs[0]), max(right, xs[-1])
        top = y if top is None else top
        bottom = y
    return None if top is None else (left, top, right - left + 1, bottom - top + 1)


def busy_top(shot):
    """The band at the top of a screenshot taken before the window opened
    that holds anything but the background (a panel, its clock and labels):
    the window never lies there, and the clock changes. The band ends at the
    lowest such row in the top eighth."""
    width, height, rows = shot
    background = rows[height - 1][:3] * width
    busy = [y for y in range(height // 8) if rows[y] != background]
    return busy[-1] + 1 if busy else 0


def save_shot(name, shot):
    """Saves a screenshot under VELTRANO_SHOTS (a folder), if that is set;
    returns the path or None."""
    folder = os.environ.get("VELTRANO_SHOTS")
    if not folder:
        return None
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name + ".png")
    write_png(path, *shot)
    return path


class PrivateFolders:
    """A runtime folder (mode 0700) and configuration, data and cache folders
    of its own for a session, removed on leaving."""

    def __init__(self, prefix):
        self.root = tempfile.mkdtemp(prefix=prefix)
        self.runtime = os.path.join(self.root, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.env = {"XDG_RUNTIME_DIR": self.runtime}
        for var, name in (("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"),
                          ("HOME", "home")):
            path = os.path.join(self.root, name)
            os.mkdir(path)
            self.env[var] = path

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def desktop_env(folders, bus_env, **extra):
    """The environment of a session's processes: this one's without any
    caller's display or session, with the private folders and the bus."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP",
                        "AT_SPI_BUS_ADDRESS", "XAUTHORITY")}
    env.update(folders.env)
    env.update(bus_env)
    env.update(extra)
    return env


def png_pixels(path):
    """(width, height, rows of RGB bytes) of a PNG file, decoded by
    ImageMagick (read_png, in Python, takes seconds for a whole screen)."""
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    width, height = struct.unpack(">II", head[16:24])
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True,
                          timeout=60).stdout
    stride = 3 * width
    return width, height, [data[y * stride:(y + 1) * stride] for y in range(height)]


def x_screenshot(env, folder):
    """(width, height, rows of RGB bytes) of an X server's root window."""
    path = os.path.join(folder, "root.png")
    subprocess.run(["import", "-window", "root", "-depth", "8", "PNG24:" + path], env=env, capture_output=True,
                   timeout=30)
    shot = png_pixels(path)
    os.remove(path)
    return shot


def gdbus(env, destination, path, method, *args, timeout=20):
    """Calls a method on the session bus with gdbus; its reply text."""
    r = subprocess.run(["gdbus", "call", "--session", "--dest", destination, "--object-path", path,
                        "--method", method, *args], env=env, capture_output=True, text=True, timeout=timeout)
    if r.returncode != 0:
        raise RuntimeError(f"{method}: {r.stderr.strip()}")
    return r.stdout.strip()


def near(box, expected, slack=1):
    """Whether each value of box (a size, a point or a box; None is near
    nothing) is within slack of expected's."""
    return box is not None and all(abs(a - b) <= slack for a, b in zip(box, expected))


def outline(desktop, before, name=None):
    """The window's outline on the screen, once it has settled (two
    screenshots in a row agree)."""
    skip = busy_top(before)
    last = [None]

    def settled():
        shot = desktop.screenshot()
        o = changed_outline(before, shot, skip)
        same = o is not None and o == last[0]
        last[0] = o
        if same and name:
            print(f"[{desktop.tag}] screenshot:", save_shot(name, shot))
        return same and o
    return wait_for(settled, seconds=20, step=0.3)
