"""GNOME Shell as the desktop: on Wayland (headless, one virtual monitor,
without Xwayland) and as the window manager of an X server (gnome-shell
--x11 on Xvfb), each in a private session: its own runtime, configuration
and data folders, the session bus of an AccessibilityBus, and a system bus
of its own (a dbus-daemon with a permissive configuration), without which
gnome-shell ends. Software rendering (llvmpipe).

- Settings through GLib's keyfile back end, written before the shell starts:
  a black background (so the shadows that the shell draws do not show), no
  animations, no welcome dialog, no notification banners, and on Wayland fractional scales
  (scale-monitor-framebuffer).
- The shell starts in the overview: one Escape leaves it.
- Keys on Wayland through mutter's RemoteDesktop interface (one session held
  for the whole test: when it ends, its keyboard leaves the seat and the
  window is deactivated); on X through XTEST (xdotool).
- Screenshots with gnome-screenshot (the shell's screenshot interface) on
  Wayland, from the X server on X.
- The scale of the monitor through org.gnome.Mutter.DisplayConfig.
"""
import os
import re
import subprocess
import time

from desktops import PrivateFolders, desktop_env, gdbus, key_codes, png_pixels, x_screenshot
from processes import Service, run, spawn, start_server, stop, wait_for
from xdisplay import VirtualDisplay

GNOME_PIECES = {"gnome-shell": ("GNOME Shell", "gnome-shell"),
                "gnome-screenshot": ("screenshots of the shell", "gnome-screenshot"),
                "gdbus": ("calls on the session bus", "libglib2.0-bin"),
                "dbus-update-activation-environment": ("the session bus's environment", "dbus-bin"),
                "import": ("screenshots of an X server", "imagemagick"),
                "convert": ("screenshots decoded", "imagemagick")}

SETTINGS = """[org/gnome/desktop/background]
picture-uri=''
picture-uri-dark=''
picture-options='none'
primary-color='#000000'
color-shading-type='solid'

[org/gnome/desktop/interface]
enable-animations=false

[org/gnome/shell]
welcome-dialog-last-shown-version='999'

[org/gnome/desktop/notifications]
show-banners=false

[org/gnome/mutter]
experimental-features=['scale-monitor-framebuffer']
"""

SYSTEM_BUS = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
"""


class GnomeSession(Service):
    # A session's own settings beside SETTINGS (keyfile text), and shell
    # extensions of the test's ({uuid: {file name: text}}), both in place
    # before the shell starts.
    settings = ""
    extensions = {}

    def _folders(self, bus_env):
        self.folders = PrivateFolders("veltrano-gnome-")
        self.settings_folder = os.path.join(self.folders.env["XDG_CONFIG_HOME"], "glib-2.0", "settings")
        os.makedirs(self.settings_folder)
        self.set_settings(self.settings)
        for uuid, files in self.extensions.items():
            folder = os.path.join(self.folders.env["XDG_DATA_HOME"], "gnome-shell", "extensions", uuid)
            os.makedirs(folder)
            for name, content in files.items():
                with open(os.path.join(folder, name), "w") as f:
                    f.write(content)
        config = os.path.join(self.folders.root, "system-bus.conf")
        with open(config, "w") as f:
            f.write(SYSTEM_BUS % os.path.join(self.folders.runtime, "system_bus"))
        self.system_bus, address = start_server(
            lambda fd: ["dbus-daemon", f"--config-file={config}", "--nofork", "--nopidfile", f"--print-address={fd}"],
            "the system bus (dbus-daemon)")
        return dict(bus_env, DBUS_SYSTEM_BUS_ADDRESS=address, GSETTINGS_BACKEND="keyfile")

    def set_settings(self, settings):
        """Writes the settings (keyfile text, beside SETTINGS); a running
        session follows the file at once, as it follows the settings panel."""
        path = os.path.join(self.settings_folder, "keyfile")
        with open(path + ".new", "w") as f:
            f.write(SETTINGS + settings)
        os.replace(path + ".new", path)

    def start_shell(self, arguments):
        self.log_path = os.path.join(self.folders.root, "gnome-shell.log")
        # The log names each focus change and keybinding run (why a window
        # was or was not activated), for a failure to show.
        shell_env = dict(self.env, LIBGL_ALWAYS_SOFTWARE="1", MUTTER_DEBUG="focus,keybindings")
        shell_env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        shell_env.pop("WAYLAND_DISPLAY", None)
        with open(self.log_path, "w") as log:
            self.shell = spawn(["gnome-shell", *arguments, "--sm-disable"], env=shell_env, stdout=log,
                               stderr=subprocess.STDOUT)

        def ready():
            if self.shell.poll() is not None:
                return True
            try:
                return "true" in gdbus(self.env, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus.NameHasOwner", "org.gnome.Shell.Screenshot", timeout=5)
            except (RuntimeError, subprocess.TimeoutExpired):
                return False
        if not wait_for(ready, 90, step=0.3) or self.shell.poll() is not None:
            with open(self.log_path, errors="replace") as f:
                raise RuntimeError("gnome-shell did not start: " + f.read()[-2000:])
        time.sleep(1)

    def leave_overview(self):
        def in_overview():
            out = gdbus(self.env, "org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties.Get",
                        "org.gnome.Shell", "OverviewActive")
            return "true" in out
        for _ in range(5):
            if not in_overview():
                return
            self.key("Escape")
            wait_for(lambda: not in_overview(), seconds=5)

    def minimise(self):
        self.key("super+h")  # GNOME's "Hide window"

    def restore(self, window):
        self.key("alt+Tab")  # the application switcher brings it back

    @staticmethod
    def outer_size():
        return (367, 173)

    def _stop_shell(self):
        stop(getattr(self, "shell", None), getattr(self, "system_bus", None))
        if getattr(self, "folders", None):
            self.folders.remove()


class RemoteDesktop:
    """A session of mutter's RemoteDesktop interface: the keyboard of the
    compositor's seat. The session lives as long as the D-Bus connection that
    made it, so this holds one connection."""

    def __init__(self, env):
        import gi
        gi.require_version("Gio", "2.0")
        from gi.repository import Gio, GLib
        self.GLib = GLib
        self.bus = Gio.DBusConnection.new_for_address_sync(
            env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        self.path = self.bus.call_sync("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                                       "org.gnome.Mutter.RemoteDesktop", "CreateSession", None, None, 0, 20000,
                                       None).unpack()[0]
        self.call("Start", None)

    def call(self, method, args):
        return self.bus.call_sync("org.gnome.Mutter.RemoteDesktop", self.path,
                                  "org.gnome.Mutter.RemoteDesktop.Session", method, args, None, 0, 20000, None)

    def key(self, combination, pause=0.03):
        codes = key_codes(combination)
        for code in codes:
            self.call("NotifyKeyboardKeycode", self.GLib.Variant("(ub)", (code, True)))
            time.sleep(pause)
        for code in reversed(codes):
            self.call("NotifyKeyboardKeycode", self.GLib.Variant("(ub)", (code, False)))
            time.sleep(pause)

    def close(self):
        try:
            self.call("Stop", None)
        except Exception:  # the shell may have gone first
            pass
        self.bus.close_sync(None)


class GnomeWayland(GnomeSession):
    """gnome-shell --wayland --headless, one virtual monitor of 1920 x 1200
    (large enough for scale 2),
    no Xwayland. `env` is for clients: WAYLAND_DISPLAY and the session's
    folders and buses, no DISPLAY."""

    wayland = True

    def __init__(self, bus_env):
        self.bus_env = bus_env
        self.keys = None
        self.scale = 1
        self.tag = "GNOME on Wayland, scale 1"

    def _start(self):
        env = self._folders(self.bus_env)
        self.env = desktop_env(self.folders, env, WAYLAND_DISPLAY="wayland-veltrano")
        self.start_shell(["--wayland", "--headless", "--virtual-monitor", "1920x1200", "--no-x11",
                          "--wayland-display", "wayland-veltrano"])
        self.keys = RemoteDesktop(self.env)
        self.leave_overview()

    def _stop(self):
        if self.keys:
            self.keys.close()
        self._stop_shell()

    def key(self, combination):
        self.keys.key(combination)
        time.sleep(0.15)

    def screenshot(self):
        path = os.path.join(self.folders.root, f"shot-{time.monotonic_ns()}.png")
        subprocess.run(["gnome-screenshot", "-f", path], env=self.env, capture_output=True, timeout=30)
        shot = png_pixels(path)
        os.remove(path)
        return shot

    def set_scale(self, scale):
        """Scales the monitor (temporarily, as the settings panel would)."""
        state = gdbus(self.env, "org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                      "org.gnome.Mutter.DisplayConfig.GetCurrentState")
        serial = re.match(r"\(uint32 (\d+),", state).group(1)
        connector = re.search(r"\(\('([^']+)'", state).group(1)
        mode = re.search(r"\[\('(\d+x\d+@[\d.]+)'", state).group(1)
        gdbus(self.env, "org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
              "org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig", serial, "1",
              f"[(0, 0, {float(scale)}, uint32 0, true, [('{connector}', '{mode}', @a{{sv}} {{}})])]", "@a{sv} {}")
        self.scale = scale
        self.tag = f"GNOME on Wayland, scale {scale}"
        time.sleep(1)


class GnomeX11(GnomeSession):
    """gnome-shell --x11 as the window manager of Xvfb. `env` is for
    clients: DISPLAY and the session's folders and buses."""

    wayland = False
    tag = "GNOME on X11"

    def __init__(self, bus_env):
        self.bus_env = bus_env
        self.display = None

    def _start(self):
        env = self._folders(self.bus_env)
        self.display = VirtualDisplay(window_manager=False, size=(1280, 800)).start()
        self.env = desktop_env(self.folders, env, DISPLAY=self.display.display)
        subprocess.run(["dbus-update-activation-environment", "DISPLAY"], env=self.env, check=True, timeout=20)
        self.start_shell(["--x11", "--replace"])
        self.leave_overview()

    def _stop(self):
        self._stop_shell()
        if self.display:
            self.display.__exit__(None, None, None)

    def key(self, combination):
        run("xdotool", "key", "--clearmodifiers", "--delay", "30", combination, env=self.env)
        time.sleep(0.15)

    def screenshot(self):
        return x_screenshot(self.env, self.folders.root)
