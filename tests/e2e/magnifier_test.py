#!/usr/bin/env python3
"""GNOME Shell's screen magnifier following the real Veltrano, as a user with
low vision runs it: the magnifier on (factor 4), focus and caret tracking
"centered", the pointer not followed, in a private GNOME session on X11 and
on Wayland. The magnifier asks the program where the focused control and the
caret are (AT-SPI window coordinates, which it adds to the window's place on
the screen); where its view is centred is read from the shell through a
small extension of the test's own (it reports the region the magnifier
shows).

Where each control is drawn is found apart from the window coordinates the
magnifier asks for: on X its screen extents (which atspi_scaled_test holds to
screenshots); on Wayland, where no program knows its place on the screen, the
window's outline in screenshots taken before the magnifier is switched on
(what changed since before the window opened) with the client area below
the title bar Qt draws, plus the control's place in the client area. Checked:
  - with focus tracking alone, after each Tab (name field, button, back to
    the pay field): the view is centred on the focused control (within 2
    pixels);
  - with caret tracking as well (once the shell has asked the registry for
    the caret's moves, and the program has heard of it), typing "7", then
    "8" into the pay field: the view follows the caret, to
    the caret's place after each character (where GTK 3 puts it too: a box
    of no width at the caret at the end of the text).

Usage: magnifier_test.py PATH_TO_VELTRANO  (with Debian's python3, for pyatspi)
"""
import os
import re
import sys

from accessibility_bus import BUS_PIECES, GIO, PYATSPI, AccessibilityBus
from desktops import gdbus, outline
from gnome import GNOME_PIECES, GnomeWayland, GnomeX11
from harness import run_test
from processes import wait_for
from program import Program
from xdisplay import X_PIECES
PROBE = "magnifier-probe@veltrano.test"
EXTENSION = {
    "metadata.json": '{"uuid": "%s", "name": "Magnifier probe", "description": "Where the magnifier looks",'
                     ' "shell-version": ["43"]}' % PROBE,
    "extension.js": """
const { Gio } = imports.gi;
const Main = imports.ui.main;

const IFACE = `<node><interface name="org.veltrano.MagnifierProbe">
  <method name="Centre"><arg type="b" direction="out"/><arg type="d" direction="out"/>
  <arg type="d" direction="out"/></method>
</interface></node>`;

class Probe {
    enable() {
        this._object = Gio.DBusExportedObject.wrapJSObject(IFACE, this);
        this._object.export(Gio.DBus.session, '/org/veltrano/MagnifierProbe');
    }
    disable() {
        this._object.unexport();
    }
    // Whether the magnifier is on, and the centre of the region it shows.
    Centre() {
        const magnifier = Main.magnifier;
        const region = magnifier && magnifier.getZoomRegions()[0];
        if (!region || !magnifier.isActive())
            return [false, 0, 0];
        const [x, y, width, height] = region.getROI();
        return [true, x + width / 2, y + height / 2];
    }
}

function init() {
    return new Probe();
}
"""}
SHELL = """
[org/gnome/shell]
enabled-extensions=['%s']
disable-user-extensions=false
disable-extension-version-validation=true
""" % PROBE
# The magnifier's settings: on or off, and whether it follows the caret as
# well as the focus.
MAGNIFIER = """
[org/gnome/desktop/a11y/magnifier]
mag-factor=4.0
focus-tracking='centered'
caret-tracking='%s'
mouse-tracking='none'
scroll-at-edges=true

[org/gnome/desktop/a11y/applications]
screen-magnifier-enabled=%s
"""


def magnifier(on, caret):
    return SHELL + MAGNIFIER % ("centered" if caret else "none", "true" if on else "false")


def centre(desktop):
    """The centre of the magnified region, or None while the magnifier is off."""
    reply = gdbus(desktop.env, "org.gnome.Shell", "/org/veltrano/MagnifierProbe", "org.veltrano.MagnifierProbe.Centre")
    on, x, y = re.match(r"\((true|false), ([-\d.e]+), ([-\d.e]+)\)", reply).groups()
    return (float(x), float(y)) if on == "true" else None


def settled_centre(desktop, wanted):
    """The magnifier's centre once it is near `wanted` (it scrolls after a
    short delay), or where it stayed."""
    seen = [None]

    def near():
        seen[0] = centre(desktop)
        return seen[0] and abs(seen[0][0] - wanted[0]) <= 2 and abs(seen[0][1] - wanted[1]) <= 2
    wait_for(near, seconds=10, step=0.1)
    return seen[0]


def registered_events():
    """The AT-SPI events that listeners have asked the registry for, on the
    accessibility bus of this process's session."""
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None, 0,
                                5000, None).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    try:
        reply = bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry",
                              "GetRegisteredEvents", None, None, 0, 5000, None)
        return [event for _, event in reply.unpack()[0]]
    finally:
        bus.close_sync(None)


def on_screen(box, corner):
    """A box in window coordinates (x, y, width, height) on the screen."""
    return (corner[0] + box[0], corner[1] + box[1], box[2], box[3])


def middle(box):
    return (box[0] + box[2] / 2, box[1] + box[3] / 2)


def follows(check, desktop, bus, binary):
    import pyatspi
    tag = desktop.tag
    before = desktop.screenshot()
    with Program(desktop, binary, bus=bus, seconds=60) as program:
        program.controls(60)
        frame = outline(desktop, before)
        if not check(frame is not None, "the window is on the screen"):
            return
        # Where each control is drawn on the screen, found independently of
        # the window coordinates the magnifier asks for: on X its screen
        # extents (atspi_scaled_test holds them to screenshots); on Wayland,
        # where a program knows no screen position, its place in the client
        # area (the screen extents there) plus the client area's place in
        # the outline (below the title bar Qt draws, inside its borders).
        screen = pyatspi.DESKTOP_COORDS
        client = program.control("frame", "Veltrano").queryComponent().getExtents(screen)
        offset = (0, 0)
        if desktop.wayland:
            border = (frame[2] - client.width) // 2
            offset = (frame[0] + border, frame[1] + frame[3] - client.height - border)
        print(f"[{tag}] window outline {frame}, client area {client.width} x {client.height}, drawn from {offset}")

        def box_of(role, name):
            e = program.control(role, name).queryComponent().getExtents(screen)
            return on_screen((e.x, e.y, e.width, e.height), offset)

        # The focus first: a field's caret, which moves as the focus arrives,
        # would draw the view to itself.
        desktop.set_settings(magnifier(on=True, caret=False))
        check(wait_for(lambda: centre(desktop) is not None, seconds=20), "the magnifier comes on")
        # The magnifier centres on the focus when the focus moves: Tab round
        # once, from the pay field back to it.
        for keys, name in [("Tab", "Name"), ("Tab", "Löschen"), ("Tab", "Gehalt")]:
            desktop.key(keys)
            role = "push button" if name == "Löschen" else "text"
            wanted = middle(box_of(role, name))
            got = settled_centre(desktop, wanted)
            check(got and abs(got[0] - wanted[0]) <= 2 and abs(got[1] - wanted[1]) <= 2,
                  f"{keys}: the magnifier is centred on {name} at {wanted}: {got}")
        # Typing: the view follows the caret (the top of the caret's box).
        desktop.set_settings(magnifier(on=True, caret=True))
        pay = program.control("text", "Gehalt").queryText()
        # The shell takes the setting, then asks the registry for the caret's
        # moves; the program's bridge sends an event only once the registry
        # has told it of a listener (it learns of each one from the
        # registry's signal): a key typed before then moves a caret that no
        # one is told of. The registry lists the listener; a call answered by
        # the program after that signal means the program has taken it.
        listened = wait_for(lambda: any(e.startswith("Object:TextCaretMoved") for e in registered_events()),
                            seconds=20, step=0.05)
        if not check(listened, f"the magnifier asks for the caret's moves: it asks for {registered_events()}"):
            return
        pay.caretOffset  # answered once the program has taken the registry's signal
        for key in ("7", "8"):
            desktop.key(key)
            wait_for(lambda: pay.caretOffset == pay.characterCount, seconds=5)
            x, y, w, h = pay.getCharacterExtents(pay.caretOffset, screen)
            wanted = (offset[0] + x, offset[1] + y)
            got = settled_centre(desktop, wanted)
            check(h > 0 and got and abs(got[0] - wanted[0]) <= 2 and abs(got[1] - wanted[1]) <= 2,
                  f"typing {key}: the magnifier follows the caret to {wanted} (box {w} x {h}): {got}")
        check(program.close(seconds=15) == 0, "Alt+F4 closes it, exit code 0")
    desktop.set_settings(magnifier(on=False, caret=False))


def main(check, argv):
    binary = os.path.abspath(argv[0])
    with AccessibilityBus() as bus:
        for make in (GnomeX11, GnomeWayland):
            session = make(bus.env)
            session.settings = magnifier(on=False, caret=False)
            session.extensions = {PROBE: EXTENSION}
            with check.case(make.__name__) as case, session as desktop:
                follows(case, desktop, bus, binary)


if __name__ == "__main__":
    sys.exit(run_test(main, X_PIECES, BUS_PIECES, GNOME_PIECES, PYATSPI, GIO))
