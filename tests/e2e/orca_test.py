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

Usage: orca_test.py PATH_TO_VELTRANO PATH_TO_FAULTY_WINDOW

Orca runs one instance per user on a machine: while another one runs, the test
waits for it (up to ORCA_WAIT_SECONDS).
"""
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import tty

from accessibility_bus import BUS_PIECES, AccessibilityBus
from xdisplay import X_PIECES, Checks, Program, VirtualDisplay, missing, report_missing, run, spawn, stop, wait_for

SPEECH_MODULE = "/usr/lib/speech-dispatcher-modules/sd_generic"
ORCA_WAIT_SECONDS = 240
# Focus and flat-review speech, and Say All's text.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*(?:\{|\[\{|voice=|$)|SAY ALL: \[[^]]*\] '(.*?)' \(")
BRAILLE = re.compile(r"BRAILLE LINE:\s+'(.*)'$")
# How long Orca must stay quiet before a step's speech counts as complete,
# and how long a step may take at most.
QUIET_SECONDS = 1.5
STEP_SECONDS = 20
CLOSE_SECONDS = 10


class SpeechServer:
    """speech-dispatcher with one output module that writes each text to a
    file instead of a sound device (its audio output is libao's null
    driver), on a socket of its own."""

    def __init__(self, folder):
        self.folder = folder
        self.socket = os.path.join(folder, "speechd.sock")
        self.spoken = os.path.join(folder, "spoken.txt")

    def __enter__(self):
        conf = os.path.join(self.folder, "conf")
        os.makedirs(os.path.join(conf, "modules"))
        with open(os.path.join(conf, "speechd.conf"), "w") as f:
            f.write('AddModule "silent" "sd_generic" "silent.conf"\nDefaultModule silent\n'
                    'AudioOutputMethod "libao"\n')
        with open(os.path.join(conf, "modules", "silent.conf"), "w") as f:
            f.write(f'GenericDefaultCharset "utf-8"\n'
                    f'GenericExecuteSynth "printf \'%s\\\\n\' \\"$DATA\\" >> {self.spoken}"\n')
            for language in ("en", "de"):
                f.write(f'AddVoice "{language}" "MALE1" "silent"\n')
        with open(os.path.join(self.folder, ".libao"), "w") as f:
            f.write("default_driver=null\n")
        env = dict(os.environ, HOME=self.folder, XDG_RUNTIME_DIR=self.folder)
        self.proc = spawn(
            ["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", conf,
             "--communication-method", "unix_socket", "--socket-path", self.socket,
             "--pid-file", os.path.join(self.folder, "speechd.pid"), "--log-dir", self.folder],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_for(lambda: os.path.exists(self.socket), 20, step=0.05, process=self.proc):
            self.__exit__()
            raise RuntimeError(f"speech-dispatcher did not start (its logs are in {self.folder})")
        return self

    def __exit__(self, *exc):
        stop(self.proc)


def other_orcas():
    out = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True, text=True).stdout
    return out.split()


class Orca:
    """Orca with preferences of its own, its debug log written to a
    pseudo-terminal (so that Python writes it line by line) and collected
    here as it comes; the log is also kept in folder/orca.log."""

    def __init__(self, display_env, speech, folder, locale=None):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self.env = dict(display_env, HOME=folder, XDG_CONFIG_HOME=os.path.join(folder, "config"),
                        XDG_DATA_HOME=os.path.join(folder, "data"), XDG_CACHE_HOME=os.path.join(folder, "cache"),
                        SPEECHD_ADDRESS=f"unix_socket:{speech.socket}")
        for var in ("LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"):
            self.env.pop(var, None)
        if locale:
            self.env.update(LANG=locale, LC_ALL=locale)
        self.lines = []
        self.lock = threading.Lock()
        self.master = None

    def __enter__(self):
        deadline = time.time() + ORCA_WAIT_SECONDS
        while True:
            self._launch()
            if self.wait_for_log("ORCA: Startup complete", 60):
                return self
            self.__exit__()
            with open(os.path.join(self.folder, "orca.out")) as f:
                said = f.read().strip()
            # Another Orca of this user, running or just ending (Orca names it
            # as it refuses to start): wait for it, then start again.
            if not other_orcas() and "already running" not in said:
                raise RuntimeError(f"Orca did not start: {said or 'see orca.log'} ({self.folder})")
            print(f"another Orca runs for this user (pid {' '.join(other_orcas()) or 'ending'}); waiting",
                  flush=True)
            if not wait_for(lambda: not other_orcas(), deadline - time.time(), step=1) or time.time() > deadline:
                raise RuntimeError("another Orca of this user kept running; Orca allows one per user")
            time.sleep(1)  # its session registration goes with it

    def _launch(self):
        self.master, self.slave = pty.openpty()
        tty.setraw(self.slave)
        self.reader = threading.Thread(target=self._collect, daemon=True)
        self.reader.start()
        with open(os.path.join(self.folder, "orca.out"), "w") as out:
            self.proc = spawn(
                ["orca", "--user-prefs", os.path.join(self.folder, "prefs"), "--debug-file",
                 os.ttyname(self.slave)], env=self.env, stdout=out, stderr=subprocess.STDOUT)

    def _collect(self):
        pending = b""
        with open(os.path.join(self.folder, "orca.log"), "ab") as keep:
            while True:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                keep.write(chunk)
                pending += chunk
                *complete, pending = pending.split(b"\n")
                with self.lock:
                    self.lines.extend(l.decode("utf-8", "replace") for l in complete)

    def __exit__(self, *exc):
        if self.master is None:
            return  # ended already
        stop(self.proc, seconds=15)
        os.close(self.slave)  # with no writer left, the collector reads the end
        self.reader.join(timeout=10)
        os.close(self.master)
        self.master = None

    def wait_for_log(self, text, seconds):
        """Whether a line of the log holds the text within the time (given
        up when Orca ends)."""
        def logged():
            with self.lock:
                return any(text in line for line in self.lines)
        return wait_for(logged, seconds, step=0.05, process=self.proc) is not None

    def mark(self):
        """Where what Orca logs from now on starts."""
        with self.lock:
            return len(self.lines)

    def _logged(self, since):
        with self.lock:
            return self.lines[since:]

    def spoken(self, since=0):
        return [m.group(1) if m.group(1) is not None else m.group(2)
                for m in map(SPEECH.search, self._logged(since)) if m]

    def brailled(self, since=0):
        """The lines written to the braille display from mark `since` on."""
        return [m.group(1) for m in map(BRAILLE.search, self._logged(since)) if m]

    def wait_to_say(self, wanted, since, seconds=15):
        """The first utterance from mark `since` on for which wanted(text)
        holds, or None."""
        found = wait_for(lambda: next(((text,) for text in self.spoken(since) if wanted(text)), None), seconds,
                         step=0.05)
        return found and found[0]


class Session:
    """Orca, then the program, on one virtual display."""

    def __init__(self, binary, display, speech, folder, locale=None, extra_env=None):
        self.orca = Orca(display.env, speech, folder, locale)
        self.binary, self.display, self.locale, self.extra_env = binary, display, locale, extra_env

    def __enter__(self):
        self.orca.__enter__()
        self.start = self.orca.mark()
        self.program = Program(self.display, self.binary, self.locale, extra_env=self.extra_env)
        return self

    def __exit__(self, *exc):
        self.orca.__exit__()
        if self.program.proc.poll() is None:
            self.program.proc.kill()
            self.program.proc.wait()

    def close(self):
        """Alt+F4 while Orca still reads the window, as a blind user closes
        it; the program's exit code once it has ended (within
        CLOSE_SECONDS; close_test.py holds it to 2 s). Then Orca ends."""
        code = self.program.close(seconds=CLOSE_SECONDS)
        self.orca.__exit__()
        return code

    def press(self, *keys):
        """Sends the keys; returns the mark of what Orca says after them."""
        since = self.orca.mark()
        run("xdotool", "key", "--clearmodifiers", "--delay", "60", *keys, env=self.program.env)
        return since

    def says(self, text, since, seconds=15):
        return self.orca.wait_to_say(lambda said: said == text, since, seconds) is not None

    def heard(self, since, expected_count):
        """What Orca says from mark `since` on, without key echo, once it has
        said at least expected_count utterances and then been quiet for
        QUIET_SECONDS (or STEP_SECONDS have passed)."""
        seen, quiet_since = None, time.time()

        def complete():
            nonlocal seen, quiet_since
            said = heard_utterances(self.orca.spoken(since))
            if said != seen:
                seen, quiet_since = said, time.time()
                return False
            return len(said) >= expected_count and time.time() - quiet_since >= QUIET_SECONDS
        wait_for(complete, STEP_SECONDS, step=0.05)
        return seen


def heard_utterances(spoken):
    """The utterances without Orca's key echo (which it speaks with a
    trailing space), and with a repeated "undo"/"redo" said once: Orca says
    its command message for each text event of one undo until the key is
    released, so how often depends on timing alone."""
    heard = []
    for text in spoken:
        if text.endswith(" ") or text in ("num lock on", "num lock off"):
            continue
        if heard and text == heard[-1] and text in COMMAND_MESSAGES:
            continue
        heard.append(text)
    return heard


COMMAND_MESSAGES = {"undo", "redo", "rückgängig", "wiederholen"}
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
        ("ctrl+z", ["undo"]),
        ("ctrl+z", ["undo", "Selection restored."]),
        ("ctrl+shift+z", ["redo"]),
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
        ("ctrl+z", ["rückgängig", "Auswahl wiederhergestellt."]),
    ]),
    ("German: the error box on a press", "faulty on-press", "de_DE.UTF-8", [
        ("start", [FRAME, DESCRIPTION, *pay("1553", "ausgewählt")]),
        ("Tab", name("Rusna", "ausgewählt")),
        ("Tab", BUTTON),
        ("space", ALERT),
        ("Return", [FRAME, *BUTTON]),
    ]),
]


def play(check, scenario, binary, steps, display, speech, folder, locale, extra_env):
    with Session(binary, display, speech, folder, locale, extra_env) as s:
        for keys, expected, *braille in steps:
            since = s.start if keys == "start" else s.press(*keys.split())
            said = s.heard(since, len(expected))
            check(said == expected, f"[{scenario}] {keys}: Orca says {expected}, heard {said}")
            if braille:
                # A notice stays on the display for Orca's flash time, then the
                # focused control's line returns: the line must have been shown.
                shown = s.orca.brailled(since)
                check(braille[0] in shown, f"[{scenario}] {keys}: the braille display shows {braille[0]!r}, "
                                           f"it showed {shown}")
        check(s.close() == 0, f"[{scenario}] the program closes with alt+F4 and exit code 0")


def main():
    absent = missing({**X_PIECES, **BUS_PIECES, "orca": ("the screen reader", "orca"),
                      "speech-dispatcher": ("Orca's speech server", "speech-dispatcher"),
                      SPEECH_MODULE: ("the silent speech module", "speech-dispatcher"),
                      "pgrep": ("other Orca instances", "procps")})
    if absent:
        return report_missing(absent)

    program, faulty = (os.path.abspath(path) for path in sys.argv[1:3])
    check = Checks()
    folder = tempfile.mkdtemp(prefix="veltrano-orca-")
    with AccessibilityBus(), SpeechServer(os.path.join(folder, "speech")) as speech:
        for k, (scenario, which, locale, steps) in enumerate(SCENARIOS):
            binary, extra_env = program, None
            if which != "program":
                binary, extra_env = faulty, {"VELTRANO_TEST_FAULT": which.split()[1]}
            try:
                with VirtualDisplay() as display:
                    play(check, scenario, binary, steps, display, speech, os.path.join(folder, str(k)), locale,
                         extra_env)
            except (RuntimeError, subprocess.TimeoutExpired, IndexError) as e:
                check(False, f"[{scenario}] {e}")
    if check.failed:
        print("Orca's logs (orca.log, orca.out) and the speech server's are in", folder)
    else:
        shutil.rmtree(folder, ignore_errors=True)
    return check.summary()


if __name__ == "__main__":
    sys.exit(main())
