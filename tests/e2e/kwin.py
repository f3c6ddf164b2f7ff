"""KDE's KWin as the desktop: on Wayland (its virtual back end, software
rendering) and as the window manager of an X server (kwin_x11 on Xvfb), each
in a private session: its own runtime, configuration and data folders and
the session bus of an AccessibilityBus.

- Keys on Wayland go through KWin's fake-input protocol (its description,
  from plasma-wayland-protocols, gives the request numbers), spoken by a
  small Wayland client here; on X through XTEST (xdotool).
- Screenshots on Wayland through KWin's org.kde.KWin.ScreenShot2 (raw pixels
  through a pipe), allowed without a prompt by
  KWIN_SCREENSHOT_NO_PERMISSION_CHECKS; on X from the X server.
- A minimised window restored through a KWin script (org.kde.kwin.Scripting).

/usr/bin/kwin_wayland carries a file capability (cap_sys_resource), which an
unprivileged container refuses to execute: a copy without it runs. It must
be named kwin_wayland, or its own Qt platform plugin declines to load.
"""
import os
import shutil
import socket
import struct
import subprocess
import time
import xml.etree.ElementTree as ElementTree

from desktops import PrivateFolders, desktop_env, gdbus, key_codes, x_screenshot
from processes import Service, run, spawn, stop, wait_for
from xdisplay import VirtualDisplay

FAKE_INPUT_XML = "/usr/share/plasma-wayland-protocols/fake-input.xml"
KWIN_WAYLAND = "/usr/bin/kwin_wayland"
# What these sessions need, as xdisplay.X_PIECES.
BREEZE = {"/usr/share/applications/kcm_breezedecoration.desktop": ("Plasma's window decoration, Breeze",
                                                                  "kwin-style-breeze")}
KWIN_WAYLAND_PIECES = {KWIN_WAYLAND: ("KWin on Wayland", "kwin-wayland"),
                       "gdbus": ("calls on the session bus", "libglib2.0-bin"),
                       FAKE_INPUT_XML: ("KWin's fake-input protocol", "plasma-wayland-protocols"), **BREEZE}
KWIN_X11_PIECES = {"kwin_x11": ("KWin on X", "kwin-x11"), "import": ("screenshots of an X server", "imagemagick"),
                   "convert": ("screenshots decoded", "imagemagick"),
                   "dbus-update-activation-environment": ("the session bus's environment", "dbus-bin"),
                   "gdbus": ("calls on the session bus", "libglib2.0-bin"), **BREEZE}


def fake_input_opcodes():
    """{request name: opcode} of org_kde_kwin_fake_input, from its description."""
    interface = ElementTree.parse(FAKE_INPUT_XML).getroot().find("interface[@name='org_kde_kwin_fake_input']")
    return {r.get("name"): i for i, r in enumerate(interface.findall("request"))}


class FakeInput:
    """A Wayland client of KWin that binds org_kde_kwin_fake_input (version 4,
    with keys) and sends key presses through it, as the compositor's own
    keyboard: they reach KWin's shortcuts and the focused window alike."""

    def __init__(self, env):
        path = os.path.join(env["XDG_RUNTIME_DIR"], env["WAYLAND_DISPLAY"])
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.opcodes = fake_input_opcodes()
        self.buffer = b""
        self.send(1, 1, struct.pack("<I", 2))  # wl_display.get_registry -> 2
        self.send(1, 0, struct.pack("<I", 3))  # wl_display.sync -> 3: the globals come before its done
        name = None
        for sender, opcode, body in self.events(until=3):
            if sender == 2 and opcode == 0:  # wl_registry.global(name, interface, version)
                global_name, = struct.unpack_from("<I", body)
                interface, rest = self.string(body[4:])
                if interface == "org_kde_kwin_fake_input":
                    name = global_name
        if name is None:
            raise RuntimeError("KWin offers no org_kde_kwin_fake_input")
        # wl_registry.bind(name, interface, version, new_id 4)
        self.send(2, 0, struct.pack("<I", name) + self.encode("org_kde_kwin_fake_input") + struct.pack("<II", 4, 4))
        self.send(4, self.opcodes["authenticate"], self.encode("Veltrano tests") + self.encode("keys for the tests"))

    @staticmethod
    def encode(text):
        data = text.encode() + b"\0"
        return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)

    @staticmethod
    def string(body):
        length, = struct.unpack_from("<I", body)
        return body[4:4 + length - 1].decode(), body[4 + length + (-length % 4):]

    def send(self, obj, opcode, args=b""):
        self.sock.sendall(struct.pack("<II", obj, (8 + len(args)) << 16 | opcode) + args)

    def events(self, until):
        """The events (sender, opcode, body) until the callback `until` is done."""
        while True:
            while len(self.buffer) < 8 or len(self.buffer) < (struct.unpack_from("<I", self.buffer, 4)[0] >> 16):
                data = self.sock.recv(65536)
                if not data:
                    raise RuntimeError("KWin closed the Wayland connection")
                self.buffer += data
            sender, word = struct.unpack_from("<II", self.buffer)
            size = word >> 16
            body, self.buffer = self.buffer[8:size], self.buffer[size:]
            if sender == until:
                return
            yield sender, word & 0xFFFF, body

    def key(self, combination, pause=0.03):
        codes = key_codes(combination)
        for code in codes:
            self.send(4, self.opcodes["keyboard_key"], struct.pack("<II", code, 1))
            time.sleep(pause)
        for code in reversed(codes):
            self.send(4, self.opcodes["keyboard_key"], struct.pack("<II", code, 0))
            time.sleep(pause)

    def close(self):
        self.sock.close()


class KWinSession(Service):
    """What KWin on Wayland and on X share: its D-Bus interfaces."""

    def screenshot(self):
        """(width, height, rows of RGB bytes) of the whole screen, in the
        screen's own pixels."""
        import gi
        gi.require_version("Gio", "2.0")
        from gi.repository import Gio, GLib
        bus = Gio.DBusConnection.new_for_address_sync(
            self.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        read_fd, write_fd = os.pipe()
        fds = Gio.UnixFDList.new()
        fds.append(write_fd)
        os.close(write_fd)
        reply, _ = bus.call_with_unix_fd_list_sync(
            "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureActiveScreen",
            GLib.Variant("(a{sv}h)", ({"native-resolution": GLib.Variant("b", True)}, 0)), None,
            Gio.DBusCallFlags.NONE, 20000, fds, None)
        fds = None
        with os.fdopen(read_fd, "rb") as f:
            data = f.read()
        bus.close_sync(None)
        info = reply.unpack()[0]
        width, height, stride = info["width"], info["height"], info["stride"]
        rows = []
        for y in range(height):  # QImage's 32-bit formats: B, G, R, A/x in memory
            line = data[y * stride:y * stride + 4 * width]
            rgb = bytearray(3 * width)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            rows.append(bytes(rgb))
        return width, height, rows

    def minimise(self):
        self.key("super+Next")  # KWin's "Minimise Window", Meta+PgDown

    def restore(self, window, caption="Veltrano"):
        """Unminimises and activates the window with the caption."""
        tag = f"veltrano-{time.monotonic_ns()}"
        script = os.path.join(self.folders.root, tag + ".js")
        with open(script, "w") as f:
            f.write("for (const w of workspace.clientList()) if (w.caption == %r) { w.minimized = false; "
                    "workspace.activeClient = w; }\n" % caption)
        self.run_script(script, tag)

    def run_script(self, path, name):
        number = gdbus(self.env, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.loadScript", path, name)
        gdbus(self.env, "org.kde.KWin", "/" + number.strip("(,)"), "org.kde.kwin.Script.run")  # KWin 5.27: /N
        time.sleep(0.2)
        gdbus(self.env, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.unloadScript", name)

    def log(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def wait_for_bus_name(self, name, seconds=60):
        def owned():
            try:
                return "true" in gdbus(self.env, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus.NameHasOwner", name, timeout=5)
            except (RuntimeError, subprocess.TimeoutExpired):
                return False
        return wait_for(owned, seconds, step=0.2)


class KWinWayland(KWinSession):
    """kwin_wayland --virtual: one output of the size in logical pixels at the
    scale, a black screen (no Plasma shell), no lock screen; with xwayland,
    also KWin's X server (Xwayland) on a display reserved here. `env` is for
    clients: WAYLAND_DISPLAY and the session's folders and bus, no DISPLAY;
    `x_env` for the program through Xwayland (DISPLAY, QT_QPA_PLATFORM=xcb)."""

    wayland = True

    def __init__(self, bus_env, scale=1, size=(1024, 768), xwayland=False):
        self.bus_env, self.scale, self.size, self.xwayland = bus_env, scale, size, xwayland
        self.proc = self.keys = self.x_display = self.folders = None
        self.x_sockets = []
        self.tag = f"KWin on Wayland, scale {scale}"

    @staticmethod
    def outer_size():
        """The window's outline in logical pixels: Qt's client area of 361 x 140
        (see placeWindow) in Breeze's frame, with its title bar and outline."""
        return (363, 179)

    def _start(self):
        self.folders = PrivateFolders("veltrano-kwin-")
        binary = os.path.join(self.folders.root, "bin", "kwin_wayland")
        os.mkdir(os.path.dirname(binary))
        shutil.copy(KWIN_WAYLAND, binary)  # the content, not the capability
        self.log_path = os.path.join(self.folders.root, "kwin.log")
        self.env = desktop_env(self.folders, self.bus_env, WAYLAND_DISPLAY="wayland-veltrano")
        kwin_env = dict(self.env, KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1", KWIN_WAYLAND_NO_PERMISSION_CHECKS="1",
                        LIBGL_ALWAYS_SOFTWARE="1")
        kwin_env.pop("WAYLAND_DISPLAY")
        kwin_env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        command = [binary, "--virtual", "--width", str(self.size[0]), "--height", str(self.size[1]),
                   "--scale", str(self.scale), "--socket", "wayland-veltrano", "--no-lockscreen"]
        if self.xwayland:
            command += ["--xwayland", "--xwayland-display", self.reserve_x_display()]
            for sock in self.x_sockets:
                command += ["--xwayland-fd", str(sock.fileno())]
        with open(self.log_path, "w") as log:
            self.proc = spawn(command, env=kwin_env, stdout=log, stderr=subprocess.STDOUT,
                              pass_fds=[sock.fileno() for sock in self.x_sockets])
        socket_path = os.path.join(self.folders.runtime, "wayland-veltrano")
        if not wait_for(lambda: os.path.exists(socket_path) or self.proc.poll() is not None, 60) \
                or self.proc.poll() is not None or not self.wait_for_bus_name("org.kde.KWin"):
            raise RuntimeError("kwin_wayland did not start: " + self.log()[-2000:])
        self.keys = FakeInput(self.env)

    def reserve_x_display(self):
        """A free X display for KWin's Xwayland, taken as X servers take one
        (a lock file made exclusively, from :70 on) with its listening
        sockets, which KWin hands to Xwayland: KWin's own choice would be the
        first free display, which other tests' servers may be taking."""
        number = 70
        while True:
            lock = f"/tmp/.X{number}-lock"
            try:
                fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
            except FileExistsError:
                number += 1
                continue
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):  # a server without its lock file
                os.close(fd)
                os.remove(lock)
                number += 1
                continue
            os.write(fd, b"%10d\n" % os.getpid())
            os.close(fd)
            break
        self.x_display = f":{number}"
        os.makedirs("/tmp/.X11-unix", mode=0o1777, exist_ok=True)
        for address in (f"/tmp/.X11-unix/X{number}", f"\0/tmp/.X11-unix/X{number}"):  # path, abstract
            sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            sock.bind(address)
            sock.listen(64)
            self.x_sockets.append(sock)
        self.x_env = dict(self.env, DISPLAY=self.x_display, QT_QPA_PLATFORM="xcb")
        return self.x_display

    def _stop(self):
        if self.keys:
            self.keys.close()
        stop(self.proc)
        for sock in self.x_sockets:
            sock.close()
        if self.x_display:
            number = self.x_display[1:]
            for path in (f"/tmp/.X11-unix/X{number}", f"/tmp/.X{number}-lock"):
                if os.path.exists(path):
                    os.remove(path)
        if self.folders:
            self.folders.remove()

    def key(self, combination):
        self.keys.key(combination)
        time.sleep(0.15)


class KWinX11(KWinSession):
    """kwin_x11 as the window manager of Xvfb (compositing off: software GL
    is slow, and nothing here needs it). `env` is for clients: DISPLAY and the
    session's folders and bus."""

    wayland = False
    tag = "KWin on X11"

    def __init__(self, bus_env):
        self.bus_env = bus_env
        self.proc = self.display = self.folders = None

    @staticmethod
    def outer_size():
        return (367, 173)

    def _start(self):
        self.folders = PrivateFolders("veltrano-kwin-x11-")
        self.display = VirtualDisplay(window_manager=False).start()
        self.env = desktop_env(self.folders, self.bus_env, DISPLAY=self.display.display)
        self.log_path = os.path.join(self.folders.root, "kwin.log")
        # kglobalacceld, started through the bus, must find the display, or it
        # aborts and KWin's shortcuts (Alt+F4) do nothing.
        subprocess.run(["dbus-update-activation-environment", "DISPLAY"], env=self.env, check=True, timeout=20)
        kwin_env = dict(self.env, KWIN_COMPOSE="N")
        kwin_env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        with open(self.log_path, "w") as log:
            self.proc = spawn(["kwin_x11", "--replace"], env=kwin_env, stdout=log, stderr=subprocess.STDOUT)
        if not wait_for(lambda: "window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=self.env), 60) \
                or not self.wait_for_bus_name("org.kde.KWin"):
            raise RuntimeError("kwin_x11 did not start: " + self.log()[-2000:])

    def _stop(self):
        stop(self.proc)
        if self.display:
            self.display.__exit__(None, None, None)
        if self.folders:
            self.folders.remove()

    def key(self, combination):
        run("xdotool", "key", "--clearmodifiers", "--delay", "30", combination, env=self.env)
        time.sleep(0.15)

    def screenshot(self):
        """From the X server: KWin's screenshot interface is an effect, and
        effects need compositing."""
        return x_screenshot(self.env, self.folders.root)
