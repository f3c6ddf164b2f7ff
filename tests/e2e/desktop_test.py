#!/usr/bin/env python3
"""The real Veltrano on the desktops most users run, each in a private
session with software rendering: GNOME Shell (mutter) on Wayland (headless)
and on X11, KDE's KWin on Wayland (virtual back end) and on X11. One table of
checks for each:

- start: "Pelvo", 660.625, the pay field with the focus and its text selected
  (through AT-SPI on Wayland, through the clipboard on X11);
- Tab: the name field, "Pelvo" selected; Tab, Space on the button: "Rusna",
  1553; five more presses: "Kein weiterer Eintrag", "0 DM";
- the outline on the screen, from screenshots before and after the window
  opened: 367 x 173 where Qt draws the frame (GNOME on Wayland), the client
  area of that, 361 x 140, inside KWin's frame on KWin on Wayland; on X11
  the frame at (200, 99), 367 x 173 (_NET_FRAME_EXTENTS around the client);
- the window's AT-SPI extents: its client area (361 x 140 on Wayland, in the
  compositor's logical pixels);
- minimise with the desktop's shortcut (the window leaves the screen) and
  restore;
- Alt+F4 through the desktop's own input closes it, exit code 0.
On the two Wayland compositors also at scale 2 and 1.5: the outline is the
scale times the logical size, the AT-SPI extents stay the logical size. On
KWin on Wayland also the program through KWin's Xwayland
(QT_QPA_PLATFORM=xcb): the frame at (200, 99), 367 x 173, the pay field's
text selected, Alt+F4 through KWin's input. (GNOME's Xwayland would take the
first free X display, which other tests' servers may be taking: the session
runs without it.)

Usage: desktop_test.py gnome-wayland|gnome-x11|kwin-wayland|kwin-x11 PATH_TO_VELTRANO
(with Debian's python3, for pyatspi). VELTRANO_SHOTS=FOLDER keeps the
screenshots there.
"""
import os
import subprocess
import sys
import time

from accessibility_bus import BUS_PIECES, AccessibilityBus, extents, missing_pyatspi
from desktops import Window, busy_top, changed_outline, near, outline, save_shot
from xdisplay import X_PIECES, Checks, missing, report_missing, run, spawn, stop, wait_for

check = Checks()
FRAME = (200, 99, 367, 173)
CLIENT_IN_QT_FRAME = (361, 140)  # 367 x 173 less Qt's Wayland title bar (30) and borders (3)
END = ("Kein weiterer Eintrag", "0 DM")


def shot_name(tag):
    return "".join(c if c.isalnum() or c == "." else "-" for c in tag.lower()).replace("--", "-")


def window_extents(window):
    return extents(window.controls[("frame", "Veltrano")])


def session(desktop, binary, bus):
    tag = desktop.tag
    before = desktop.screenshot()
    window = Window(desktop, binary, bus)
    try:
        if not check(window.controls is not None, f"[{tag}] the window's controls appear on the accessibility bus"):
            return
        check(window.texts() == ("Pelvo", "660.625"), f"[{tag}] start: Pelvo, 660.625: {window.texts()}")
        check(window.has_keyboard("Gehalt", "660.625"), f"[{tag}] start: the pay field has the keyboard, "
                                                        "660.625 selected")
        shown = outline(desktop, before, shot_name(tag))
        print(f"[{tag}] outline on the screen:", shown)
        size = desktop.outer_size()
        check(shown is not None and near(shown[2:], size), f"[{tag}] outline {size[0]} x {size[1]}: {shown}")
        box = window_extents(window)
        print(f"[{tag}] AT-SPI extents of the window:", box)
        if desktop.wayland:
            check(box[2:] == CLIENT_IN_QT_FRAME, f"[{tag}] AT-SPI extents {CLIENT_IN_QT_FRAME}: {box}")
        else:
            frame, client = window.x_frame()
            print(f"[{tag}] frame:", frame, "client:", client)
            check(frame == FRAME, f"[{tag}] frame at (200, 99), 367 x 173: {frame}")
            check(box[2:] == client, f"[{tag}] AT-SPI extents are the client's, {client}: {box}")

        desktop.key("Tab")
        check(window.has_keyboard("Name", "Pelvo"), f"[{tag}] Tab: the name field, Pelvo selected")
        desktop.key("Tab")
        desktop.key("space")
        check(wait_for(lambda: window.texts() == ("Rusna", "1553"), seconds=10),
              f"[{tag}] Tab, Space on the button: Rusna, 1553: {window.texts()}")
        for _ in range(5):
            desktop.key("space")
        check(wait_for(lambda: window.texts() == END, seconds=10),
              f"[{tag}] six presses: Kein weiterer Eintrag, 0 DM: {window.texts()}")

        desktop.minimise()
        gone = wait_for(lambda: changed_outline(before, desktop.screenshot(), busy_top(before)) is None, seconds=10,
                        step=0.3)
        check(gone, f"[{tag}] minimised with the desktop's shortcut: the window leaves the screen")
        desktop.restore(window)
        back = outline(desktop, before)
        check(back is not None and near(back[2:], size), f"[{tag}] restored: outline {size}: {back}")
        time.sleep(0.5)
        check(window.close() == 0, f"[{tag}] Alt+F4 closes it, exit code 0")
    finally:
        window.stop()


def scaled(desktop, binary, bus):
    """At the desktop's scale: the outline is the scale times the logical
    size, the AT-SPI extents the logical client area."""
    tag = desktop.tag
    before = desktop.screenshot()
    window = Window(desktop, binary, bus)
    try:
        if not check(window.controls is not None, f"[{tag}] the window's controls appear on the accessibility bus"):
            return
        check(window.has_keyboard("Gehalt", "660.625"), f"[{tag}] the pay field has the keyboard")
        shown = outline(desktop, before, shot_name(tag))
        logical = desktop.outer_size()
        size = (round(logical[0] * desktop.scale), round(logical[1] * desktop.scale))
        print(f"[{tag}] outline on the screen:", shown)
        # The client area scales exactly; a compositor's frame lines keep
        # whole device pixels.
        check(shown is not None and near(shown[2:], size, slack=3),
              f"[{tag}] outline {size[0]} x {size[1]}, scale times {logical}: {shown}")
        box = window_extents(window)
        print(f"[{tag}] AT-SPI extents of the window:", box)
        check(box[2:] == CLIENT_IN_QT_FRAME, f"[{tag}] AT-SPI extents {CLIENT_IN_QT_FRAME}, logical: {box}")
        check(window.close() == 0, f"[{tag}] Alt+F4 closes it, exit code 0")
    finally:
        window.stop()


class XwaylandOf:
    """A compositor's X server as the desktop of a Window: the program there
    through Qt's X platform, keys through XTEST."""

    wayland = False

    def __init__(self, compositor):
        self.env = compositor.x_env

    def program_env(self):
        return dict(self.env)

    def key(self, combination):
        run("xdotool", "key", "--clearmodifiers", "--delay", "30", combination, env=self.env)
        time.sleep(0.15)


def through_xwayland(desktop, binary, bus):
    """The program through the compositor's X server (QT_QPA_PLATFORM=xcb):
    the frame at (200, 99), 367 x 173, the pay field's text selected (the
    clipboard), Alt+F4 through the compositor's input (XTEST into Xwayland
    never reaches the compositor's shortcuts)."""
    tag = desktop.tag + ", xcb on Xwayland"
    window = Window(XwaylandOf(desktop), binary, bus)
    try:
        if not check(window.controls is not None, f"[{tag}] the window's controls appear on the accessibility bus"):
            return
        # The program fits the frame once the window manager has framed it.
        wait_for(lambda: window.x_frame()[0] == FRAME, seconds=10)
        frame, _ = window.x_frame()
        print(f"[{tag}] frame:", frame)
        check(frame == FRAME, f"[{tag}] frame at (200, 99), 367 x 173: {frame}")
        active = wait_for(lambda: run("xdotool", "getactivewindow", env=desktop.x_env) == window.xid, seconds=10)
        check(window.has_keyboard("Gehalt", "660.625"), f"[{tag}] the pay field has the keyboard, 660.625 selected: "
                                                        f"copied {window.last_copy!r}, window active: {bool(active)}")
        window.desktop = desktop  # Alt+F4 through the compositor
        check(window.close() == 0, f"[{tag}] Alt+F4 closes it, exit code 0")
    finally:
        window.stop()


def main():
    which, binary = sys.argv[1], os.path.abspath(sys.argv[2])
    if which.startswith("kwin"):
        import kwin
        wayland = which == "kwin-wayland"
        pieces = kwin.KWIN_WAYLAND_PIECES if wayland else kwin.KWIN_X11_PIECES
        files = kwin.KWIN_WAYLAND_FILES if wayland else kwin.KWIN_X11_FILES
        make = kwin.KWinWayland if wayland else kwin.KWinX11
        first = {"xwayland": True} if wayland else {}
    else:
        import gnome
        pieces = gnome.GNOME_PIECES
        make = {"gnome-wayland": gnome.GnomeWayland, "gnome-x11": gnome.GnomeX11}[which]
        files = gnome.GNOME_FILES
        first = {}
    absent = missing({**pieces, **X_PIECES, **BUS_PIECES}) + missing_pyatspi()
    absent += [(f"{path}: {what}", package) for path, (what, package) in files.items() if not os.path.exists(path)]
    if absent:
        return report_missing(absent)
    with AccessibilityBus() as bus:
        with make(bus.env, **first) as desktop:
            session(desktop, binary, bus)
            if getattr(desktop, "x_env", None):
                through_xwayland(desktop, binary, bus)
            # GNOME scales its monitor in the running session; KWin's
            # virtual output takes its scale at start.
            if desktop.wayland and hasattr(desktop, "set_scale"):
                for scale in (2, 1.5):
                    desktop.set_scale(scale)
                    scaled(desktop, binary, bus)
        if make.wayland and not hasattr(make, "set_scale"):
            for scale in (2, 1.5):
                with make(bus.env, scale=scale) as desktop:
                    scaled(desktop, binary, bus)
    return check.summary()


if __name__ == "__main__":
    sys.exit(main())
