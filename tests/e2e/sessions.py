"""What the desktop sessions of GNOME Shell and KDE's KWin share: keys by
their Linux input codes (which both compositors' input interfaces take),
screenshots as rows of RGB bytes, the window's outline as what changed on the
screen since before it opened, and screenshots saved as PNG files.
"""
import os
import shutil
import struct
import subprocess
import tempfile
import zlib

# Linux input event codes (linux/input-event-codes.h) of the keys the tests press.
KEYS = {"Escape": 1, "Tab": 15, "space": 57, "alt": 56, "ctrl": 29, "shift": 42, "super": 125, "F4": 62,
        "Next": 109, "h": 35, "c": 46}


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


def x_screenshot(env, folder):
    """(width, height, rows of RGB bytes) of an X server's root window."""
    from desktops import read_png
    path = os.path.join(folder, "root.png")
    subprocess.run(["import", "-window", "root", "-depth", "8", "PNG24:" + path], env=env, capture_output=True,
                   timeout=30)
    shot = read_png(path)
    os.remove(path)
    return shot


def gdbus(env, destination, path, method, *args, timeout=20):
    """Calls a method on the session bus with gdbus; its reply text."""
    r = subprocess.run(["gdbus", "call", "--session", "--dest", destination, "--object-path", path,
                        "--method", method, *args], env=env, capture_output=True, text=True, timeout=timeout)
    if r.returncode != 0:
        raise RuntimeError(f"{method}: {r.stderr.strip()}")
    return r.stdout.strip()
