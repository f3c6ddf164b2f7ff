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
  restore (the window active again, as the program tells AT-SPI, and back on
  the screen; a failure there or at the close prints the end of the
  desktop's log);
- Alt+F4 through the desktop's own input closes it, exit code 0.
On the two Wayland compositors also at scale 2 and 1.5: the outline is the
scale times the logical size, the AT-SPI extents stay the logical size. On
KWin on Wayland also the program through KWin's Xwayland
(QT_QPA_PLATFORM=xcb): the frame at (200, 99), 367 x 173, the pay field's
text selected, Alt+F4 through KWin's input. (GNOME's Xwayland would take the
first free X display, which other tests' servers may be taking: the session
runs without it.)

The four ctest entries (gnome_wayland_test.py, gnome_x11_test.py,
kwin_wayland_test.py, kwin_x11_test.py) each run on_desktop for theirs.
VELTRANO_SHOTS=FOLDER keeps the screenshots there.
"""
import os
import time

from accessibility_bus import BUS_PIECES, PYATSPI, AccessibilityBus, extents
from desktops import busy_top, changed_outline, near, outline
from processes import run, wait_for
from program import Program
from xdisplay import X_PIECES

FRAME = (200, 99, 367, 173)
CLIENT_IN_QT_FRAME = (361, 140)  # 367 x 173 less Qt's Wayland title bar (30) and borders (3)
END = ("Kein weiterer Eintrag", "0 DM")


def shot_name(tag):
    return "".join(c if c.isalnum() or c == "." else "-" for c in tag.lower()).replace("--", "-")


def shown_at_start(check, desktop, program, before):
    """Checks that the pay field has the keyboard; the window's outline on
    the screen (kept under VELTRANO_SHOTS) and its AT-SPI extents."""
    check(program.has_keyboard("Gehalt", "660.625"), "start: the pay field has the keyboard, 660.625 selected")
    shown = outline(desktop, before, shot_name(desktop.tag))
    box = extents(program.control("frame", "Veltrano"))
    print(f"[{desktop.tag}] outline on the screen: {shown}; AT-SPI extents of the window: {box}")
    return shown, box


def session(check, desktop, binary, bus):
    before = desktop.screenshot()
    with Program(desktop, binary, bus=bus, seconds=60) as program:
        check(program.texts() == ("Pelvo", "660.625"), f"start: Pelvo, 660.625: {program.texts()}")
        shown, box = shown_at_start(check, desktop, program, before)
        size = desktop.outer_size()
        check(shown is not None and near(shown[2:], size), f"outline {size[0]} x {size[1]}: {shown}")
        if desktop.wayland:
            check(box[2:] == CLIENT_IN_QT_FRAME, f"AT-SPI extents {CLIENT_IN_QT_FRAME}: {box}")
        else:
            frame, client = program.frame(), program.geometry()[2:]
            print(f"[{desktop.tag}] frame:", frame, "client:", client)
            check(frame == FRAME, f"frame at (200, 99), 367 x 173: {frame}")
            check(box[2:] == client, f"AT-SPI extents are the client's, {client}: {box}")

        program.key("Tab")
        check(program.has_keyboard("Name", "Pelvo"), "Tab: the name field, Pelvo selected")
        program.key("Tab")
        program.key("space")
        check(wait_for(lambda: program.texts() == ("Rusna", "1553"), seconds=10),
              f"Tab, Space on the button: Rusna, 1553: {program.texts()}")
        for _ in range(5):
            program.key("space")
        check(wait_for(lambda: program.texts() == END, seconds=10),
              f"six presses: Kein weiterer Eintrag, 0 DM: {program.texts()}")

        desktop.minimise()
        gone = wait_for(lambda: changed_outline(before, desktop.screenshot(), busy_top(before)) is None, seconds=10,
                        step=0.3)
        check(gone, "minimised with the desktop's shortcut: the window leaves the screen")
        desktop.restore(program)
        # Alt+F4 goes to the active window: the restore is done once the
        # program has the keyboard again, not when the keys have been sent.
        active = check(program.active(seconds=20), "restored: the window is active again")
        back = outline(desktop, before)
        restored = check(back is not None and near(back[2:], size), f"restored: outline {size}: {back}")
        if not (active and restored):
            print_log_tail(desktop)
        time.sleep(0.5)
        try:
            check(program.close(seconds=15) == 0, "Alt+F4 closes it, exit code 0")
        except Exception:
            print_log_tail(desktop)
            raise


def print_log_tail(desktop, lines=60):
    """The end of the desktop's log (GNOME Shell's names each focus change
    and keybinding run), for a failure that hangs on what the desktop did."""
    path = getattr(desktop, "log_path", None)
    if path and os.path.exists(path):
        with open(path, errors="replace") as f:
            # Mutter's focus changes and the keybindings it ran; its other
            # lines (every plain key, every settings reload) drown them.
            every = f.readlines()
        kept = [line for line in every if "FOCUS:" in line or "Running handler" in line] or every
        print(f"[{desktop.tag}] the end of {os.path.basename(path)}:\n" + "".join(kept[-lines:]))


def scaled(check, desktop, binary, bus):
    """At the desktop's scale: the outline is the scale times the logical
    size, the AT-SPI extents the logical client area."""
    before = desktop.screenshot()
    with Program(desktop, binary, bus=bus, seconds=60) as program:
        shown, box = shown_at_start(check, desktop, program, before)
        logical = desktop.outer_size()
        size = (round(logical[0] * desktop.scale), round(logical[1] * desktop.scale))
        # The client area scales exactly; a compositor's frame lines keep
        # whole device pixels.
        check(shown is not None and near(shown[2:], size, slack=3),
              f"outline {size[0]} x {size[1]}, scale times {logical}: {shown}")
        check(box[2:] == CLIENT_IN_QT_FRAME, f"AT-SPI extents {CLIENT_IN_QT_FRAME}, logical: {box}")
        check(program.close(seconds=15) == 0, "Alt+F4 closes it, exit code 0")


class XwaylandOf:
    """A compositor's X server as the desktop of a Program: the program there
    through Qt's X platform, keys through XTEST."""

    wayland = False

    def __init__(self, compositor):
        self.env = compositor.x_env


def through_xwayland(check, desktop, binary, bus):
    """The program through the compositor's X server (QT_QPA_PLATFORM=xcb):
    the frame at (200, 99), 367 x 173, the pay field's text selected (the
    clipboard), Alt+F4 through the compositor's input (XTEST into Xwayland
    never reaches the compositor's shortcuts)."""
    with Program(XwaylandOf(desktop), binary, bus=bus, seconds=60) as program:
        program.controls(60)
        # The program fits the frame once the window manager has framed it.
        wait_for(lambda: program.frame() == FRAME, seconds=10)
        frame = program.frame()
        print(f"[{desktop.tag}, xcb on Xwayland] frame:", frame)
        check(frame == FRAME, f"frame at (200, 99), 367 x 173: {frame}")
        active = wait_for(lambda: run("xdotool", "getactivewindow", env=desktop.x_env) == program.window, seconds=10)
        check(program.has_keyboard("Gehalt", "660.625"), f"the pay field has the keyboard, 660.625 selected: "
                                                         f"copied {program.last_copy!r}, window active: {bool(active)}")
        program.desktop = desktop  # Alt+F4 through the compositor
        check(program.close(seconds=15) == 0, "Alt+F4 closes it, exit code 0")


# What every desktop's entry needs besides its desktop's pieces.
PIECES = (X_PIECES, BUS_PIECES, PYATSPI)


def on_desktop(check, argv, make, **first):
    """The table of checks for the program (argv[0]) on the desktop that
    make(bus_env, **first) starts: the session, the program through the
    desktop's Xwayland where it has one, and the Wayland scales."""
    binary = os.path.abspath(argv[0])
    with AccessibilityBus() as bus:
        with make(bus.env, **first) as desktop:
            with check.case(desktop.tag) as case:
                session(case, desktop, binary, bus)
            if getattr(desktop, "x_env", None):
                with check.case(desktop.tag + ", xcb on Xwayland") as case:
                    through_xwayland(case, desktop, binary, bus)
            # GNOME scales its monitor in the running session; KWin's
            # virtual output takes its scale at start.
            if desktop.wayland and hasattr(desktop, "set_scale"):
                for scale in (2, 1.5):
                    with check.case(f"scale {scale}") as case:
                        desktop.set_scale(scale)
                        scaled(case, desktop, binary, bus)
        if make.wayland and not hasattr(make, "set_scale"):
            for scale in (2, 1.5):
                with check.case(f"scale {scale}") as case, make(bus.env, scale=scale) as desktop:
                    scaled(case, desktop, binary, bus)
