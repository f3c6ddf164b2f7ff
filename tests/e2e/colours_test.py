#!/usr/bin/env python3
"""The real Veltrano in the desktop's colours: GNOME Shell on X11 in a
private session, with the XDG settings portal (xdg-desktop-portal and its
GTK backend, which reads GNOME's keys), set as GNOME's settings set it:

| theme                 | GNOME's key                                      | text   | face            |
|-----------------------|--------------------------------------------------|--------|-----------------|
| default               | (none)                                           | 4.5:1  | (239, 239, 239) |
| dark                  | interface color-scheme 'prefer-dark' (portal: 1) | 4.5:1  | (53, 53, 53)    |
| high contrast         | a11y.interface high-contrast true                | 7:1    | white           |
| inverse high contrast | interface gtk-theme 'HighContrastInverse'        | 7:1    | black           |

For each theme the program is started under it, and then one program,
started under the default, is switched through them all while it is open
and back. Each time, from the screenshot's pixels (contrast.py), with the
focus on the pay field, the name field and the button in turn:
- every text on its background (the two labels, the two fields, the
  button, the selected pay text on its highlight) at least the theme's
  figure;
- each control's focus indicator, on all four sides, at least 3:1 against
  what was there without the focus;
- the window's own colour (the button face behind the controls) the
  theme's;
- after a switch, the same figures and face as at a start under the theme.
Where the controls are comes from their AT-SPI extents. One more start
without the portal, dark through GNOME's key alone; and one program that
sees only the portal (its GSettings on the memory back end), dark at start,
default and dark again switched through the portal's signal.

Usage: colours_test.py PATH_TO_VELTRANO (with Debian's python3, for pyatspi).
VELTRANO_SHOTS=FOLDER keeps the screenshots there.
"""
import os
import subprocess
import sys

import contrast
import gnome
from accessibility_bus import BUS_PIECES, PYATSPI, AccessibilityBus, extents
from desktops import gdbus, save_shot
from harness import run_test
from processes import Service, run, spawn, stop, wait_for
from program import Program
from xdisplay import X_PIECES
PORTAL = "/usr/libexec/xdg-desktop-portal"
PORTAL_GTK = "/usr/libexec/xdg-desktop-portal-gtk"
PORTAL_PIECES = {PORTAL: ("the XDG desktop portal", "xdg-desktop-portal"),
                 PORTAL_GTK: ("the portal's GTK backend (GNOME's keys)", "xdg-desktop-portal-gtk"),
                 "gsettings": ("GNOME's keys set", "libglib2.0-bin")}

# Every key a theme sets, reset before the next one is set.
KEYS = [("org.gnome.desktop.interface", "color-scheme"), ("org.gnome.desktop.interface", "gtk-theme"),
        ("org.gnome.desktop.a11y.interface", "high-contrast")]
THEMES = {
    "default": ({}, 4.5, (239, 239, 239), 0),
    "dark": ({("org.gnome.desktop.interface", "color-scheme"): "prefer-dark"}, 4.5, (53, 53, 53), 1),
    "high contrast": ({("org.gnome.desktop.a11y.interface", "high-contrast"): "true"}, 7.0, (255, 255, 255), 0),
    "inverse high contrast": ({("org.gnome.desktop.interface", "gtk-theme"): "HighContrastInverse"}, 7.0,
                              (0, 0, 0), 0),
}
CONTROLS = {"Label1": ("label", "Gehalt:"), "Label2": ("label", "Name:"), "Edit1": ("text", "Gehalt"),
            "Edit2": ("text", "Name"), "Button1": ("push button", "Löschen")}
FOCUS_CONTRAST = 3.0


class SettingsPortal(Service):
    """xdg-desktop-portal with its GTK backend on the session's bus, for
    GNOME (both started here, in the session's environment, so that they
    read the session's keys), once its Settings interface answers."""

    def __init__(self, env):
        self.env = dict(env, XDG_CURRENT_DESKTOP="GNOME")
        self.backend = self.portal = None

    def _start(self):
        self.backend = spawn([PORTAL_GTK, "--replace"], env=self.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        if not wait_for(lambda: self.has_name("org.freedesktop.impl.portal.desktop.gtk"), 30, process=self.backend):
            raise RuntimeError("the portal's GTK backend did not start")
        self.portal = spawn([PORTAL, "--replace"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if wait_for(lambda: self.colour_scheme() is not None, 30, process=self.portal) is None:
            raise RuntimeError("the settings portal did not answer")

    def has_name(self, name):
        return "true" in gdbus(self.env, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus.NameHasOwner", name)

    def colour_scheme(self):
        """The portal's org.freedesktop.appearance color-scheme, or None."""
        try:
            reply = gdbus(self.env, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                          "org.freedesktop.portal.Settings.Read", "org.freedesktop.appearance", "color-scheme",
                          timeout=5)
        except (RuntimeError, subprocess.TimeoutExpired):
            return None
        return int(reply.rsplit("uint32", 1)[1].strip(" >,)")) if "uint32" in reply else None

    def _stop(self):
        stop(self.portal, self.backend)


def set_theme(check, env, name, portal=None):
    """Sets GNOME's keys for the theme, as its settings do; waits until the
    portal says the theme's colour scheme."""
    keys, _, _, scheme = THEMES[name]
    for schema, key in KEYS:
        if (schema, key) in keys:
            run("gsettings", "set", schema, key, keys[(schema, key)], env=env)
        else:
            run("gsettings", "reset", schema, key, env=env)
    if portal:
        check(wait_for(lambda: portal.colour_scheme() == scheme, 20),
              f"{name}: the portal says color-scheme {scheme}")


def settled_shot(shoot, boxes, face, seconds=20, drawn=lambda shot, at: True):
    """A screenshot with the controls' boxes then, once the window shows the
    face colour and has been drawn to the end: two shots in a row agree on
    the rows the controls lie in (a busy machine paints late), and drawn(shot,
    boxes) holds (two shots taken before a late repaint agree too)."""
    last = [None]

    def settled():
        shot, at = shoot(), boxes()
        top = min(b[1] for b in at.values())
        bottom = max(b[1] + b[3] for b in at.values())
        rows = shot[2][max(top - 4, 0):bottom + 4]
        done = (last[0] is not None and rows == last[0][2] and at == last[0][1]
                and contrast.pixel(shot, *face_point(at)) == face and drawn(shot, at))
        last[0] = (shot, at, rows)
        return done and (shot, at)
    return wait_for(settled, seconds, step=0.2) or last[0][:2]


def measure(check, shoot, key, program, tag, face):
    """The contrast figures of the window, the focus on the pay field at
    first: shots with the focus on the pay field, the name field and the
    button (Tab between them, and once more back to the pay field), each
    with the controls' boxes then (the view scrolls to the focused control
    where the window is too small for them); face is the window colour the
    theme gives."""
    def focus_drawn(control):
        """Whether a shot shows the focus on the control: the pay field's
        selection at first, then the control looking other than it did
        before the Tab."""
        if not shots:
            return lambda shot, at: contrast.selection_box(shot, at[control]) is not None
        before, at_before = shots[-1]
        return lambda shot, at: (at[control] != at_before[control] or
                                 contrast.pixels(shot, at[control]) != contrast.pixels(before, at_before[control]))

    shots = []
    for i, control in enumerate(("Edit1", "Edit2", "Button1")):
        check(wait_for(lambda: has_focus(program, control), 10), f"{control} has the focus")
        shots.append(settled_shot(shoot, lambda: boxes(program), face, drawn=focus_drawn(control)))
        save_shot(f"{tag}-{i}", shots[-1][0])
        key("Tab")
    (pay, at_pay), (name, at_name), (button, at_button) = shots
    figures = {f"{control} text": contrast.text_contrast(pay, at_pay[control])[0] for control in ("Label1", "Label2")}
    figures["Edit2 text"] = contrast.text_contrast(pay, at_pay["Edit2"], edge=3)[0]
    figures["Button1 text"] = contrast.text_contrast(button, at_button["Button1"], edge=3)[0]
    figures["Edit1 text"] = contrast.text_contrast(name, at_name["Edit1"], edge=3)[0]
    selection = contrast.selection_box(pay, at_pay["Edit1"])
    figures["Edit1 selected text"] = contrast.text_contrast(pay, selection)[0] if selection else 1.0
    for control, (without, at_without), (focused, at_focused) in (
            ("Edit1", shots[1], shots[0]), ("Edit2", shots[2], shots[1]), ("Button1", shots[1], shots[2])):
        sides = contrast.focus_change(without, focused, at_without[control], at_focused[control])
        figures[f"{control} focus"] = min(sides.values())
    figures["face"] = contrast.pixel(pay, *face_point(at_pay))
    return figures


def face_point(boxes):
    """A point of the window's own colour: left in the gap between the labels."""
    label, field = boxes["Label2"], boxes["Label1"]
    return label[0] + 2, (label[1] + label[3] + field[1]) // 2


def takes_face(program, shoot, name):
    """Whether the window shows the theme's face within the time."""
    face, point = THEMES[name][2], face_point(boxes(program))
    return wait_for(lambda: contrast.pixel(shoot(), *point) == face, 20, step=0.5)


def held(check, name, figures, tag):
    _, text, face, _ = THEMES[name]
    for what, value in figures.items():
        if what == "face":
            check(value == face, f"the window's face is {value}, not {face}")
        else:
            least = FOCUS_CONTRAST if what.endswith("focus") else text
            check(value >= least, f"{what} {value:.2f}:1, less than {least}:1")
    print(tag, ", ".join(f"{k} {v:.2f}" if k != "face" else f"face {v}" for k, v in figures.items()), flush=True)


def started(desktop, binary, bus, **extra_env):
    """The program in the session, once its window is active (Program waits
    for that) and its controls show through AT-SPI. A GNOME session names its
    desktop (gnome-session does); the program reads GNOME's keys there
    alone."""
    program = Program(desktop, binary, bus=bus, extra_env=dict(XDG_CURRENT_DESKTOP="GNOME", **extra_env), seconds=60)
    try:
        program.controls(60)
    except BaseException:
        program.__exit__()
        raise
    return program


def boxes(program):
    """Where the controls are on the screen now."""
    return {name: extents(program.control(*key)) for name, key in CONTROLS.items()}


def has_focus(program, name):
    import pyatspi
    return program.control(*CONTROLS[name]).getState().contains(pyatspi.STATE_FOCUSED)


def same(a, b):
    return all(abs(a[k] - b[k]) < 0.01 if k != "face" else a[k] == b[k] for k in a)


def main(check, argv):
    binary = os.path.abspath(argv[0])
    with AccessibilityBus() as bus, gnome.GnomeX11(bus.env) as desktop:
        shoot, key = desktop.screenshot, desktop.key
        with SettingsPortal(desktop.env) as portal:
            at_start = {}
            for name in THEMES:
                with check.case(f"{name}, at start") as case:
                    set_theme(case, desktop.env, name, portal)
                    with started(desktop, binary, bus) as program:
                        at_start[name] = measure(case, shoot, key, program, f"start-{name}", THEMES[name][2])
                        held(case, name, at_start[name], f"{name}, at start")
            with check.case("switched while open") as case:
                set_theme(case, desktop.env, "default", portal)
                with started(desktop, binary, bus) as program:
                    for name in ("dark", "high contrast", "inverse high contrast", "default"):
                        set_theme(case, desktop.env, name, portal)
                        case(takes_face(program, shoot, name), f"switched to {name}: the window takes the theme's face")
                        figures = measure(case, shoot, key, program, f"switched-{name}", THEMES[name][2])
                        held(case, name, figures, f"{name}, switched while open")
                        case(name in at_start and same(figures, at_start[name]),
                             f"{name}: switched while open as at start")
            # The portal alone: GNOME's keys out of the program's sight (its
            # GSettings on the memory back end), dark read at start and
            # followed through the portal's signal.
            with check.case("the portal alone") as case:
                set_theme(case, desktop.env, "dark", portal)
                with started(desktop, binary, bus, GSETTINGS_BACKEND="memory") as program:
                    for name in ("dark", "default", "dark"):
                        set_theme(case, desktop.env, name, portal)
                        case(takes_face(program, shoot, name), f"{name}: the window takes its face")
                    # The same signal from a client that is not the portal
                    # changes nothing (what it says would show within a
                    # second; three are waited).
                    run("gdbus", "emit", "--session", "--object-path", "/org/freedesktop/portal/desktop",
                        "--signal", "org.freedesktop.portal.Settings.SettingChanged",
                        "'org.freedesktop.appearance'", "'color-scheme'", "<uint32 0>", env=desktop.env)
                    point = face_point(boxes(program))
                    case(wait_for(lambda: contrast.pixel(shoot(), *point) != THEMES["dark"][2], 3, step=0.5) is None,
                         "a SettingChanged from another client than the portal leaves the window dark")
        # GNOME's key alone, where no portal answers.
        with check.case("dark, GNOME's key without the portal") as case:
            set_theme(case, desktop.env, "dark")
            with started(desktop, binary, bus) as program:
                figures = measure(case, shoot, key, program, "keys-dark", THEMES["dark"][2])
                held(case, "dark", figures, "dark, GNOME's key without the portal")


if __name__ == "__main__":
    sys.exit(run_test(main, gnome.GNOME_PIECES, X_PIECES, BUS_PIECES, PORTAL_PIECES, PYATSPI))
