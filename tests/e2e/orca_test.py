#!/usr/bin/env python3
"""The real Veltrano read by the real screen reader: Orca on a virtual X
server with a window manager, in a D-Bus session of its own with the
accessibility bus, speaking through a speech server that makes no sound, and
driven with the keys a blind user presses (sent with xdotool). What Orca says
is read, as it says it, from its debug log: the lines "SPEECH OUTPUT: '...'"
(focus, flat review) and "SAY ALL: [...] '...'"; what its braille display
shows from the lines "BRAILLE LINE: '...'".

The test is a table of scenarios, in English and German: each is a program
(the real one, or the window with a pay that overflows at start or on the
first press), and a row of steps, each the keys pressed, everything Orca
says after them, in order, once Orca has gone quiet, and, where the row
gives it, the line its braille display shows then (the last it wrote: a
notice stays on the display for Orca's flash time). Key echo ("tab ",
"space ") is left out. Every utterance counts: a field read twice, a
"Text unselected." too many or a press that says nothing fails its step.
An undo or redo (Command) also pins the text changes that the program tells
for it, as Orca takes them in.

Usage: orca_test.py PATH_TO_VELTRANO PATH_TO_FAULTY_WINDOW

Orca runs one instance per user on a machine: while another one runs, the test
waits for it (screen_reader.ORCA_WAIT_SECONDS). Orca's logs (orca.log,
orca.out) and the speech server's are kept when the test fails.
"""
import os
import sys

from accessibility_bus import BUS_PIECES, AccessibilityBus
from harness import run_test
from screen_reader import ORCA_PIECES, Session, SpeechServer
from xdisplay import X_PIECES, VirtualDisplay

FRAME = "Veltrano frame."
DESCRIPTION = "Zeigt die Belegschaft, einen Mitarbeiter nach dem anderen, mit seinem Gehalt."
PAY_FIELD, NAME_FIELD = "Gehalt: text.", "Name: text."
PAY_DESCRIPTION, NAME_DESCRIPTION = "Gehalt des angezeigten Mitarbeiters.", "Name des angezeigten Mitarbeiters."
BUTTON = ["Löschen push button.", "Entfernt den angezeigten Mitarbeiter und zeigt den nächsten."]
ALERT = ["alert Veltrano.", "Floating point overflow.", "OK push button."]


def field(label, text, selected, description):
    return [label, f"{text} {selected}.", description]


def pay(text, selected="selected"):
    return field(PAY_FIELD, text, selected, PAY_DESCRIPTION)


def name(text, selected="selected"):
    return field(NAME_FIELD, text, selected, NAME_DESCRIPTION)


def notice(name, pay):
    """A notification is its role, then the text it holds (a pause between)."""
    return ["notification.", f"{name}, {pay}."]


EMPTY = ("Kein weiterer Eintrag", "0 DM")


class Command:
    """An undo or redo: what Orca says after it, and the text changes the
    program tells for it, in order, as Orca logs them (told). Where the
    command inserts text that Orca may read out (inserted), Orca says the
    text after its message or not, by the machine's timing: Orca 43 speaks an
    insertion only while the last key event it has taken carries Ctrl
    (default.Script.onTextInserted, "Insertion is believed to be due to
    command": script_utilities.lastInputEventWasCommand, the modifiers of
    orca_state.lastInputEvent), and it takes key events as they come
    (EventManager._processKeyboardEvent) but text events from a queue that
    it works through when idle (EventManager._dequeue): Ctrl's release,
    60 ms after Z's press, may be taken before the insertion or after it.
    Both are accepted; nothing else is."""

    def __init__(self, said, told, inserted=None):
        self.told = told
        self.heard = [said + [inserted], said] if inserted else [said]

# (scenario, program, locale, [(keys, what Orca says[, a line its braille
# display shows])]); "start" is what Orca says as the program starts. Program "faulty at-start" / "faulty
# on-press" is the window whose pay overflows there.
SCENARIOS = [
    ("every press to the empty state and back", "program", None, [
        ("start", [FRAME, DESCRIPTION, *pay("660.625")], "Veltrano frame Gehalt: 660.625 $l"),
        ("Tab", name("Pelvo"), "Veltrano frame Name: Pelvo $l"),
        ("Tab", BUTTON, "Veltrano frame Löschen push button"),
        ("space", notice("Rusna", "1553"), "Rusna, 1553"),
        ("space", notice("Tivok", "659.950000000186"), "Tivok, 659.950000000186"),
        ("space", notice("Gumel", "687.950000000186"), "Gumel, 687.950000000186"),
        ("space", notice("Sorvi", "1640.28999999911"), "Sorvi, 1640.28999999911"),
        ("space", notice("Nodka", "1911"), "Nodka, 1911"),
        ("space", notice(*EMPTY), "Kein weiterer Eintrag, 0 DM"),
        ("space", notice(*EMPTY), "Kein weiterer Eintrag, 0 DM"),  # the queue is empty: the same texts again
        ("space", notice(*EMPTY)),
        ("shift+Tab", name(EMPTY[0]), "Veltrano frame Name: Kein weiterer Eintrag $l"),
        ("shift+Tab", pay(EMPTY[1]), "Veltrano frame Gehalt: 0 DM $l"),
        ("shift+Tab", BUTTON),
    ]),
    ("typing, undo and redo in the pay field", "program", None, [
        ("start", [FRAME, DESCRIPTION, *pay("660.625")]),
        ("7", ["Selection deleted."]),
        ("8", []),
        ("BackSpace", ["8"]),
        # The undo brings back the "8", inserted after the "7".
        ("ctrl+z", Command(["undo"], ["text-changed:insert (1, 1, 8)"], inserted="8")),
        ("ctrl+z", Command(["undo", "Selection restored."],
                           ["text-changed:delete (0, 2, 78)", "text-changed:insert (0, 7, 660.625)"])),
        ("ctrl+shift+z", Command(["redo"], ["text-changed:delete (0, 7, 660.625)", "text-changed:insert (0, 2, 78)"],
                                 inserted="78")),
        ("Tab", name("Pelvo")),  # leaving the field says nothing of it
        ("shift+Tab", pay("78")),
    ]),
    ("flat review, words and Say All", "program", None, [
        ("start", [FRAME, DESCRIPTION, *pay("660.625")]),
        ("KP_Up", ["Gehalt: 660.625"]),
        ("KP_Home", ["Name: Pelvo"]),
        ("KP_Prior", ["Gehalt: 660.625"]),
        ("KP_Prior", ["Löschen"]),
        ("Home", ["Text unselected.", "6"]),
        ("ctrl+Right", ["660"]),  # the field's word steps, to its end
        ("ctrl+Right", ["."]),
        ("ctrl+Right", ["625"]),
        ("ctrl+Right", []),  # at the end: the caret stays, nothing to read
        ("Home", ["6"]),
        ("KP_Add", ["660.625"]),
    ]),
    ("the error box at start", "faulty at-start", None, [
        ("start", ALERT),
        # The window's first visit: its description, then the focused field,
        # whose pay is empty.
        ("Return", [FRAME, DESCRIPTION, PAY_FIELD, PAY_DESCRIPTION]),
        ("Tab", name("Überlauf")),
    ]),
    ("the error box on a press", "faulty on-press", None, [
        ("start", [FRAME, DESCRIPTION, *pay("1553")]),
        ("Tab", name("Rusna")),
        ("Tab", BUTTON),
        ("space", ALERT),
        ("space", [FRAME, *BUTTON]),  # back in the window: no description again
        ("Return", notice("Danach", "100")),
    ]),
    ("German: presses, the comma, undo", "program", "de_DE.UTF-8", [
        ("start", [FRAME, DESCRIPTION, *pay("660,625", "ausgewählt")], "Veltrano frame Gehalt: 660,625 $l"),
        ("Tab", name("Pelvo", "ausgewählt")),
        ("Tab", BUTTON),
        ("space", notice("Rusna", "1553"), "Rusna, 1553"),
        ("space", notice("Tivok", "659,950000000186"), "Tivok, 659,950000000186"),
        ("shift+Tab", name("Tivok", "ausgewählt")),
        ("shift+Tab", pay("659,950000000186", "ausgewählt")),
        ("7", ["Auswahl gelöscht."]),
        ("ctrl+z", Command(["rückgängig", "Auswahl wiederhergestellt."],
                           ["text-changed:delete (0, 1, 7)", "text-changed:insert (0, 16, 659,950000000186)"])),
    ]),
    ("German: the error box on a press", "faulty on-press", "de_DE.UTF-8", [
        ("start", [FRAME, DESCRIPTION, *pay("1553", "ausgewählt")]),
        ("Tab", name("Rusna", "ausgewählt")),
        ("Tab", BUTTON),
        ("space", ALERT),
        ("Return", [FRAME, *BUTTON]),
    ]),
]


def play(check, binary, steps, display, speech, folder, locale, extra_env):
    with Session(binary, display, speech, folder, locale, extra_env) as s:
        for keys, expected, *braille in steps:
            since = s.begin if keys == "start" else s.press(*keys.split())
            heard = expected.heard if isinstance(expected, Command) else [expected]
            said = s.heard(since, min(map(len, heard)))
            check(said in heard, f"{keys}: Orca says {' or '.join(map(str, heard))}, heard {said}")
            if isinstance(expected, Command):
                told = s.orca.text_changes(since)
                check(told == expected.told, f"{keys}: the program tells {expected.told}, told {told}")
            if braille:
                # A notice stays on the display for Orca's flash time, then the
                # focused control's line returns: the line must have been shown.
                shown = s.orca.brailled(since)
                check(braille[0] in shown, f"{keys}: the braille display shows {braille[0]!r}, it showed {shown}")
        check(s.close() == 0, "the program closes with alt+F4 and exit code 0")


def main(check, argv):
    program, faulty = (os.path.abspath(path) for path in argv[:2])
    with AccessibilityBus(), SpeechServer(check.folder("speech")) as speech:
        for k, (scenario, which, locale, steps) in enumerate(SCENARIOS):
            binary, extra_env = program, None
            if which != "program":
                binary, extra_env = faulty, {"VELTRANO_TEST_FAULT": which.split()[1]}
            with check.case(scenario) as case, VirtualDisplay() as display:
                play(case, binary, steps, display, speech, check.folder(str(k)), locale, extra_env)


if __name__ == "__main__":
    sys.exit(run_test(main, X_PIECES, BUS_PIECES, ORCA_PIECES, logs="orca"))
