#!/usr/bin/env python3
"""The real Veltrano in each desktop's own font, on every font set a Debian
machine may have, beside a GTK 3 window with the same controls (what the
user expects: it shows everything).

One table: desktop (openbox on Xvfb, GNOME Shell on X11 and on Wayland,
KWin on X11 and on Wayland) x font set (fontsets.py: DejaVu alone, DejaVu
and Noto, Noto alone, URW alone, Cantarell with GNOME's defaults,
Liberation alone), each row the program started in that set (its own
FONTCONFIG_FILE and private folders; the desktop's session is shared by the
rows) with the desktop's UI font named as a user's desktop names it:
GNOME's font-name (the set's family at 11 points, in the program's own
GSettings keyfile), KDE's kdeglobals (the set's family at 10 points),
elsewhere fontconfig's sans-serif. Checks:

- the family the program draws with: the font files it has mapped, each
  file's family read by the set's fontconfig, is the desktop's family (on
  GNOME on Wayland, where Qt draws the title bar, its caption's
  font too);
- no scroll bar shows (the scroll area's AT-SPI children);
- on Wayland, the window's AT-SPI box in the compositor's pixels: its
  outline on the screen less the frame;
- each control's box lies in the scroll area's viewport (AT-SPI extents);
- each caption whole: the fields' first and last characters' boxes in their
  field, the labels sized to their captions in the viewport, and the
  button's caption (its ink in a screenshot, dark pixels) inside the part of
  the button that shows, touching none of its edges;
- on a desktop's default set (fontsets.FontSet.default) the design's
  geometry at 96 dpi: both fields 241 x 24 at x 80, the button 121 x 33 at
  (144, 96) in the client area, within a pixel; on the others (URW alone,
  Liberation alone) the geometry is printed, as a family whose text height
  at no size is the design's gives it.

The GTK 3 window (this script with --gtk, on the same desktop, in the same
set, given the font and dpi the desktop hands GTK through its settings)
reports its controls' allocations, its labels' text extents and the font
Pango chose; it must show everything.

Then the text-scaling rows (GNOME's text-scaling-factor 1.25 on Wayland and
on X11, where GNOME's settings daemon also sets Xft.dpi to 120; KDE's font
size, Noto Sans at 12 points for Plasma's default 10, on X11 and Wayland):
the whole window grows by the factor, with no scroll bar, and the label's
width by the factor GTK 3's grows by; and the qt6ct row (openbox,
QT_QPA_PLATFORMTHEME=qt6ct with no configuration of its own): the labels'
height is the fields' line height, and the labels and the button's caption
are as wide as without qt6ct.

Each row prints one line of the table: desktop, set, the program's family,
size and verdict, GTK 3's family, size and verdict.

Usage: fonts_test.py PATH_TO_VELTRANO [DESKTOP ...] (with Debian's python3,
for pyatspi and gi); DESKTOP one of openbox gnome-x11 gnome-wayland kwin-x11
kwin-wayland, all when none is named.
"""
import json
import os
import subprocess
import sys
import sysconfig
import tempfile
import time

from accessibility_bus import BUS_PIECES, PYATSPI, AccessibilityBus, character_extents, extents, showing
from desktops import busy_top, changed_outline, x_screenshot
from fontsets import BY_NAME, FONT_PIECES, SETS, FontSets, mapped_fonts
from harness import needs, run_test
from processes import wait_for
from program import Program
from xdisplay import DPI_PIECES, X_PIECES, VirtualDisplay

LIB = "/usr/lib/" + sysconfig.get_config_var("MULTIARCH")
GTK = {LIB + "/girepository-1.0/Gtk-3.0.typelib": ("the GTK 3 window beside the program", "gir1.2-gtk-3.0")}
QT6CT = {LIB + "/qt6/plugins/platformthemes/libqt6ct.so": ("the qt6ct platform theme", "qt6ct")}

DESKTOPS = ["openbox", "gnome-x11", "gnome-wayland", "kwin-x11", "kwin-wayland"]
# The design at 96 dpi, in the client area: (x, y, width, height); None for
# what the design leaves free.
DESIGN = {("text", "Name"): (80, None, 241, 24), ("text", "Gehalt"): (80, None, 241, 24),
          ("push button", "Löschen"): (144, 96, 121, 33)}
CONTROLS = [("label", "Name:"), ("label", "Gehalt:"), ("text", "Name"), ("text", "Gehalt"),
            ("push button", "Löschen")]
TEXT_SCALE = 1.25  # GNOME's text-scaling-factor in its row
KDE_POINTS = 12  # KDE's font size in its row, for Plasma's default 10
CLIENT_AT_SCALE_1 = (361, 140)  # the window's client area on Wayland at 96 dpi (Qt's placeWindow)


# ----------------------------------------------------------------------------
# The GTK 3 window: runs in its own process, shows the form's controls in a
# grid at their natural sizes and prints what it drew as one JSON line.

def gtk_window(font_name, dpi):
    import gi
    gi.require_version("Gtk", "3.0")
    from gi.repository import GLib, Gtk
    settings = Gtk.Settings.get_default()
    if font_name:
        settings.props.gtk_font_name = font_name
    if dpi:
        settings.props.gtk_xft_dpi = int(dpi * 1024)
    window = Gtk.Window(title="GTK 3")
    grid = Gtk.Grid(row_spacing=8, column_spacing=8, margin=8)
    labels = [Gtk.Label(label="Name:", xalign=0), Gtk.Label(label="Gehalt:", xalign=0)]
    entries = [Gtk.Entry(text="Pelvo"), Gtk.Entry(text="660.625")]
    button = Gtk.Button(label="Löschen")
    for row, (label, entry) in enumerate(zip(labels, entries)):
        grid.attach(label, 0, row, 1, 1)
        grid.attach(entry, 1, row, 1, 1)
    grid.attach(button, 1, 2, 1, 1)
    window.add(grid)

    def report():
        whole = window.get_allocation()
        widgets = []
        for widget, text_layout in [(w, w.get_layout()) for w in labels] + \
                [(w, w.get_layout()) for w in entries] + [(button, button.get_child().get_layout())]:
            a = widget.get_allocation()
            _, logical = text_layout.get_pixel_extents()
            widgets.append({"box": [a.x, a.y, a.width, a.height], "text": [logical.width, logical.height]})
        run_ = labels[1].get_layout().get_line_readonly(0).runs[0]
        used = run_.item.analysis.font.describe()
        print(json.dumps({"window": [whole.width, whole.height], "widgets": widgets,
                          "family": used.get_family(), "pixels": used.get_size() / 1024 * (dpi or 96) / 72}),
              flush=True)
        Gtk.main_quit()
        return False

    window.connect("map-event", lambda *_: GLib.timeout_add(300, report))
    window.show_all()
    Gtk.main()


def gtk_reference(env, font_name, dpi=None):
    """What the GTK 3 window drew in the environment: {"whole": bool,
    "family", "pixels", "label": the "Gehalt:" label's text width}."""
    args = [sys.executable, os.path.abspath(__file__), "--gtk", font_name or "", str(dpi or "")]
    r = subprocess.run(args, env=env, capture_output=True, text=True, timeout=60)
    if r.returncode != 0 or not r.stdout.strip():
        raise RuntimeError(f"the GTK 3 window failed: {r.stderr.strip()[-800:]}")
    drawn = json.loads(r.stdout.strip().splitlines()[-1])
    width, height = drawn["window"]
    whole = all(x >= 0 and y >= 0 and x + w <= width and y + h <= height and tw <= w and th <= h
                for (x, y, w, h), (tw, th) in ((d["box"], d["text"]) for d in drawn["widgets"]))
    return {"whole": whole, "family": drawn["family"], "pixels": round(drawn["pixels"], 1),
            "label": drawn["widgets"][1]["text"][0]}


# ----------------------------------------------------------------------------
# The program's window, read through AT-SPI and a screenshot.

def window_tree(program):
    """{"window": box, "viewport": box, "bars": [boxes of the scroll bars
    that show], (role, name): accessible for CONTROLS}."""
    import pyatspi
    program.controls()
    app = next(a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.get_process_id() == program.proc.pid)
    frame = next(app.getChildAtIndex(i) for i in range(app.childCount)
                 if app.getChildAtIndex(i).getRoleName() == "frame")
    found = {"window": extents(frame), "bars": []}
    stack = [frame]
    while stack:
        node = stack.pop()
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
        key = (node.getRoleName(), node.name)
        if key in CONTROLS:
            found[key] = node
        elif key[0] == "scroll bar" and showing(node):
            found["bars"].append(extents(node))
        elif "Veltrano" not in node.name and key[0] == "filler" and children and "viewport" not in found:
            # The scroll area: its first child is its viewport.
            found["viewport"] = extents(children[0])
        stack.extend(children)
    return found


def inside(box, area):
    x, y, w, h = box
    ax, ay, aw, ah = area
    return x >= ax and y >= ay and x + w <= ax + aw and y + h <= ay + ah


def overlap(box, area):
    x, y = max(box[0], area[0]), max(box[1], area[1])
    right, bottom = min(box[0] + box[2], area[0] + area[2]), min(box[1] + box[3], area[1] + area[3])
    return (x, y, right - x, bottom - y) if right > x and bottom > y else None


def screenshot(desktop, folder):
    shot = getattr(desktop, "screenshot", None)
    return shot() if shot else x_screenshot(desktop.env, folder)


def client_origin(desktop, before, window, folder):
    """Where the client area's (0, 0) lies on the screenshot: the AT-SPI
    extents on X; on Wayland, where a client knows no position, from the
    window's outline (what changed since before it opened), whose sides
    and bottom are the same width of frame."""
    if not getattr(desktop, "wayland", False):
        return window[0], window[1], None
    shot = screenshot(desktop, folder)
    o = changed_outline(before, shot, busy_top(before))
    side = (o[2] - window[2]) // 2
    return o[0] + side, o[1] + o[3] - window[3] - side, shot


def caption_ink(shot, area):
    """The box (x, y, width, height) of the dark pixels (the caption's ink)
    in the area of the screenshot; None when there are none."""
    width, height, rows = shot
    xs, ys = [], []
    for y in range(max(area[1], 0), min(area[1] + area[3], height)):
        row = rows[y]
        for x in range(max(area[0], 0), min(area[0] + area[2], width)):
            if sum(row[3 * x:3 * x + 3]) < 330:
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1) if xs else None


def measure(check, desktop, program, before, folder, design=True):
    """The row's checks on the program's window; what was measured."""
    # Read until two readings agree: a window the compositor sizes after it
    # shows is laid out again then.
    last = [None]

    def settled():
        read = window_tree(program)
        boxes = {key: extents(read[key]) for key in CONTROLS}
        same = (read["window"], read.get("viewport"), read["bars"], boxes) == last[0]
        last[0] = (read["window"], read.get("viewport"), read["bars"], boxes)
        return same and (read, boxes)
    tree, boxes = wait_for(settled, seconds=5, step=0.3) or (window_tree(program), last[0][3])
    window, viewport = tree["window"], tree.get("viewport")
    check(viewport is not None, f"the scroll area's viewport is on the bus: {tree.keys()}")
    check(not tree["bars"], f"no scroll bar shows: {tree['bars']}")
    for key, box in boxes.items():
        check(inside(box, viewport), f"{key[1]} {box} lies in the viewport {viewport}")
    for name, text in (("Name", "Pelvo"), ("Gehalt", "660.625")):
        field = boxes[("text", name)]
        first, last = character_extents(tree[("text", name)], 0), character_extents(tree[("text", name)],
                                                                                      len(text) - 1)
        whole = inside(first, field) and inside(last, field) and inside(first, viewport) and inside(last, viewport)
        check(whole, f"{name}'s text whole in the field {field}: first {first}, last {last}")
    for key, (x, y, w, h) in DESIGN.items():
        bx, by, bw, bh = boxes[key]
        rel = (bx - window[0], by - window[1], bw, bh)
        want = (x, rel[1] if y is None else y, w, h)
        if design:
            check(all(abs(a - b) <= 1 for a, b in zip(rel, want)), f"{key[1]} at {want} in the client area: {rel}")
        else:
            print(f"{key[1]} in the client area: {rel}", flush=True)

    if getattr(desktop, "wayland", False):
        # A Wayland client's AT-SPI boxes count in the compositor's pixels, as
        # its screenshot does: the window's box is its outline less the frame
        # (the desktop's frame at scale 1, which grows with the text at most
        # to twice that).
        frame = [a - b for a, b in zip(desktop.outer_size(), CLIENT_AT_SCALE_1)]
        shown_outline = [None]

        def fits():
            o = shown_outline[0] = changed_outline(before, screenshot(desktop, folder), busy_top(before))
            return o is not None and all(0 <= a - b <= 2 * f for a, b, f in zip(o[2:], window[2:], frame))
        check(wait_for(fits, seconds=4, step=0.3), f"the window's AT-SPI box {window[2:]} is its outline on the "
                                                   f"screen {shown_outline[0]} less its frame (at scale 1 {frame})")

    # The button's caption in a screenshot, in the part of the button that
    # shows (the viewport's), away from that part's edges; shots are taken
    # for a few seconds until it is whole (the window may not be drawn yet).
    button = boxes[("push button", "Löschen")]
    shown = overlap(button, viewport)
    ink = area = None
    if shown:
        def whole_caption():
            nonlocal ink, area
            ox, oy, shot = client_origin(desktop, before, window, folder)
            shot = shot or screenshot(desktop, folder)
            area = (shown[0] - window[0] + ox + 2, shown[1] - window[1] + oy + 2, shown[2] - 4, shown[3] - 4)
            ink = caption_ink(shot, area)
            return ink is not None and ink[0] > area[0] and ink[1] > area[1] and \
                ink[0] + ink[2] < area[0] + area[2] and ink[1] + ink[3] < area[1] + area[3]
        check(wait_for(whole_caption, seconds=4, step=0.3),
              f"the button's caption whole inside its shown part {area} (screen): ink {ink}")
    else:
        check(False, f"the button {button} shows in the viewport {viewport}")
    return {"window": window[2:], "controls": {key[1]: (bx - window[0], by - window[1], bw, bh)
                                               for key, (bx, by, bw, bh) in boxes.items() if key in DESIGN},
            "label": boxes[("label", "Gehalt:")][2], "label height": boxes[("label", "Gehalt:")][3],
            "line": character_extents(tree[("text", "Gehalt")], 0)[3], "ink": ink and ink[2:]}


def program_family(check, sets, font_set, pid, expected):
    """Checks that the program draws in the expected family; its families."""
    families = sorted({sets.family_of(font_set.name, path) for path in mapped_fonts(pid)})
    check(families == [expected], f"draws in {expected}: the fonts it mapped are of {families}")
    return "+".join(families)


# ----------------------------------------------------------------------------
# The desktops and how each names its UI font.

class Openbox(VirtualDisplay):
    tag = "openbox"

    @staticmethod
    def font_settings(font_set, home, scale=1.0):
        return {}, None, None


class Named:
    """A desktop session's font settings: GNOME's keys in a GSettings
    keyfile of the program's own, or KDE's kdeglobals, in its private
    configuration folder, scaled as each desktop scales text; (the
    program's environment, the font and the dpi GTK is handed)."""

    @staticmethod
    def gnome(font_set, home, scale=1.0):
        folder = os.path.join(home, ".config", "glib-2.0", "settings")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "keyfile"), "w") as f:
            f.write(f"[org/gnome/desktop/interface]\nfont-name='{font_set.desktop_family} 11'\n"
                    f"text-scaling-factor={scale}\n")
        return ({"XDG_CURRENT_DESKTOP": "GNOME", "GSETTINGS_BACKEND": "keyfile"}, f"{font_set.desktop_family} 11",
                96 * scale if scale != 1.0 else None)

    @staticmethod
    def kde(font_set, home, scale=1.0):
        points = f"{10 * scale:g}"  # the size is the scaling: GTK is handed it at the same dpi
        with open(os.path.join(home, ".config", "kdeglobals"), "w") as f:
            f.write(f"[General]\nfont={font_set.desktop_family},{points},-1,5,50,0,0,0,0,0\n")
        return ({"XDG_CURRENT_DESKTOP": "KDE", "KDE_SESSION_VERSION": "5", "KDE_FULL_SESSION": "true"},
                f"{font_set.desktop_family} {points}", None)


def make_desktop(which, bus):
    if which == "openbox":
        return Openbox()
    if which.startswith("gnome"):
        import gnome
        desktop = (gnome.GnomeWayland if which == "gnome-wayland" else gnome.GnomeX11)(bus.env)
        desktop.font_settings = Named.gnome
    else:
        import kwin
        desktop = (kwin.KWinWayland if which == "kwin-wayland" else kwin.KWinX11)(bus.env)
        desktop.font_settings = Named.kde
    return desktop


def expected_family(which, font_set):
    return font_set.sans_serif if which == "openbox" else font_set.desktop_family


# ----------------------------------------------------------------------------
# The rows.

def row(check, which, desktop, sets, font_set, binary, bus, folder, scale=1.0, extra=None):
    """One row: the program and the GTK 3 window in the set on the desktop;
    (what the program measured, GTK's reference)."""
    home = tempfile.mkdtemp(dir=folder, prefix="home-")
    env = sets.env(font_set.name, home)
    settings, font_name, dpi = desktop.font_settings(font_set, home, scale)
    env.update(settings)
    env.update(extra or {})
    gtk = gtk_reference(dict(desktop.env, **{k: v for k, v in env.items() if v is not None}), font_name, dpi)
    check(gtk["whole"], f"the GTK 3 window shows everything: {gtk}")
    before = screenshot(desktop, folder)
    with Program(desktop, binary, bus=bus, extra_env=env, seconds=60) as program:
        family = program_family(check, sets, font_set, program.proc.pid, expected_family(which, font_set))
        measured = measure(check, desktop, program, before, folder, design=scale == 1.0 and font_set.default)
        measured["family"] = family
        program.proc.terminate()
        program.proc.wait(timeout=15)
    return measured, gtk


def table_line(tag, set_name, measured, gtk, failures_before, failures_after):
    verdict = "whole" if failures_after == failures_before else f"{failures_after - failures_before} failed"
    print(f"TABLE | {tag} | {set_name} | {measured.get('family')}, line {measured.get('line')} px, "
          f"caption ink {measured.get('ink')}: {verdict} | GTK 3: {gtk.get('family')} {gtk.get('pixels')} px: "
          f"{'whole' if gtk.get('whole') else 'NOT whole'}", flush=True)


def text_scaling(check, which, desktop, sets, binary, bus, folder, plain):
    """The desktop's text scaling (GNOME's factor in the Cantarell set, KDE's
    font size in the Noto set): the whole window grows by it, and the label
    by GTK 3's factor."""
    gnome = which.startswith("gnome")
    font_set, scale = (BY_NAME["Cantarell"], TEXT_SCALE) if gnome else (BY_NAME["Noto"], KDE_POINTS / 10)
    xrdb = gnome and not desktop.wayland
    if xrdb:  # GNOME's settings daemon sets Xft.dpi to the factor times 96 on X
        subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {round(96 * scale)}\n", text=True, env=desktop.env,
                       check=True, timeout=10)
    try:
        measured, gtk = row(check, which, desktop, sets, font_set, binary, bus, folder, scale=scale)
    finally:
        if xrdb:
            subprocess.run(["xrdb", "-remove"], env=desktop.env, check=True, timeout=10)
    plain = plain[font_set.name]
    # The window grows by the factor: its client area at least, at most as
    # much as the whole window does with the desktop's frame (at scale 1)
    # staying as it is (the form's outer size is fixed where the program
    # sizes the window by it, the frame's share of it left to the client).
    # Within 2 pixels, as the controls below: at a fractional scale Qt rounds
    # the frame's margins and the client's edges each (454 or 453 wide at
    # 1.25 on GNOME on Wayland, from one run to the next).
    frame = [a - b for a, b in zip(desktop.outer_size(), plain[0]["window"])]
    check(all(c * scale - 2 <= g <= (c + f) * scale - f + 2
              for c, g, f in zip(plain[0]["window"], measured["window"], frame)),
          f"the window grows by {scale:g}: {plain[0]['window']} -> {measured['window']} (frame {frame})")
    for name, box in plain[0]["controls"].items():
        grown = [round(v * scale) for v in box]
        check(all(abs(a - b) <= 2 for a, b in zip(measured["controls"][name], grown)),
              f"{name} grows by {scale:g} in the client area: {box} -> {measured['controls'][name]}, not {grown}")
    ours, theirs = measured["label"] / plain[0]["label"], gtk["label"] / plain[1]["label"]
    check(abs(ours - theirs) <= 0.08, f"the label grows by {theirs:.2f} as GTK 3's: by {ours:.2f} "
                                      f"({plain[0]['label']} -> {measured['label']} px)")
    return measured, gtk


def qt6ct(check, desktop, sets, binary, bus, folder, plain):
    """Under qt6ct with no configuration of its own: every control in the
    form's font."""
    font_set = BY_NAME["DejaVu"]
    measured, gtk = row(check, "openbox", desktop, sets, font_set, binary, bus, folder,
                        extra={"QT_QPA_PLATFORMTHEME": "qt6ct"})
    check(measured["label height"] == measured["line"],
          f"the labels' height is the fields' line height, {measured['line']}: {measured['label height']}")
    check(measured["label"] == plain[0]["label"], f"the label as wide as without qt6ct, {plain[0]['label']}: "
                                                  f"{measured['label']}")
    ink, plain_ink = measured["ink"], plain[0]["ink"]
    check(ink is not None and plain_ink is not None and all(abs(a - b) <= 1 for a, b in zip(ink, plain_ink)),
          f"the button's caption as large as without qt6ct, {plain_ink}: {ink}")
    return measured, gtk


def main(check, argv):
    binary = os.path.abspath(argv[0])
    chosen = argv[1:] or DESKTOPS
    if any(d.startswith("gnome") for d in chosen):
        import gnome
        needs(gnome.GNOME_PIECES, DPI_PIECES)
    if any(d.startswith("kwin") for d in chosen):
        import kwin
        needs(kwin.KWIN_WAYLAND_PIECES, kwin.KWIN_X11_PIECES)
    folder = check.folder("rows")
    with FontSets() as sets, AccessibilityBus() as bus:
        for font_set in SETS:
            resolved = sets.match(font_set.name)
            check(resolved == font_set.sans_serif, f"[{font_set.name}] sans-serif is {font_set.sans_serif}: {resolved}")
        for which in chosen:
            began = time.time()
            with make_desktop(which, bus) as desktop:
                tag = desktop.tag.replace(", scale 1", "")
                plain = {}
                for font_set in SETS:
                    name = f"{tag}, {font_set.name}"
                    failed = len(check.failed)
                    result = ({}, {})
                    with check.case(name) as case:
                        result = row(case, which, desktop, sets, font_set, binary, bus, folder)
                        plain[font_set.name] = result
                    table_line(tag, font_set.name, *result, failed, len(check.failed))
                extras = []
                if which.startswith("gnome") and "Cantarell" in plain:
                    extras.append((f"text scaling {TEXT_SCALE}", lambda case: text_scaling(
                        case, which, desktop, sets, binary, bus, folder, plain)))
                if which.startswith("kwin") and "Noto" in plain:
                    extras.append((f"font size {KDE_POINTS} pt", lambda case: text_scaling(
                        case, which, desktop, sets, binary, bus, folder, plain)))
                if which == "openbox" and "DejaVu" in plain:
                    extras.append(("qt6ct", lambda case: qt6ct(case, desktop, sets, binary, bus, folder,
                                                               plain["DejaVu"])))
                for label, extra in extras:
                    failed = len(check.failed)
                    result = ({}, {})
                    with check.case(f"{tag}, {label}") as case:
                        result = extra(case)
                    table_line(tag, label, *result, failed, len(check.failed))
            print(f"[{which}] {time.time() - began:.0f} s", flush=True)


if __name__ == "__main__":
    if sys.argv[1:2] == ["--gtk"]:
        gtk_window(sys.argv[2] or None, float(sys.argv[3]) if sys.argv[3] else None)
        sys.exit(0)
    sys.exit(run_test(main, X_PIECES, BUS_PIECES, PYATSPI, FONT_PIECES, GTK, QT6CT, logs="fonts"))
