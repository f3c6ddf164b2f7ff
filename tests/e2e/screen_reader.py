"""The Orca screen reader, as a blind user runs it, for the tests that read
the program through it: a speech server that makes no sound (SpeechServer),
Orca with preferences of its own whose debug log is read as it is written
(Orca: what it says, from the lines "SPEECH OUTPUT: '...'" and "SAY ALL:
[...] '...'"; what its braille display shows, from "BRAILLE LINE: '...'"),
and Orca reading the program on one display (Session).

Orca runs one instance per user on a machine: while another one runs,
Orca() waits for it (up to ORCA_WAIT_SECONDS).
"""
import os
import pty
import re
import subprocess
import threading
import time
import tty

from processes import Service, run, spawn, stop, wait_for
from program import Program

SPEECH_MODULE = "/usr/lib/speech-dispatcher-modules/sd_generic"
# What Orca needs here, as xdisplay.X_PIECES.
ORCA_PIECES = {"orca": ("the screen reader", "orca"),
               "speech-dispatcher": ("Orca's speech server", "speech-dispatcher"),
               SPEECH_MODULE: ("the silent speech module", "speech-dispatcher"),
               "pgrep": ("other Orca instances", "procps")}
ORCA_WAIT_SECONDS = 240
# Focus and flat-review speech, and Say All's text.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*(?:\{|\[\{|voice=|$)|SAY ALL: \[[^]]*\] '(.*?)' \(")
BRAILLE = re.compile(r"BRAILLE LINE:\s+'(.*)'$")
# A change of a text as Orca takes it in: the event, then its offset, length
# and text.
TEXT_CHANGED = re.compile(r"EVENT MANAGER: object:(text-changed:\w+) for .* in \[application \| [^]]*\] \((.*)\)$")
# How long Orca must stay quiet before a step's speech counts as complete,
# and how long a step may take at most.
QUIET_SECONDS = 1.5
STEP_SECONDS = 20
CLOSE_SECONDS = 10


class SpeechServer(Service):
    """speech-dispatcher with one output module that writes each text to a
    file instead of a sound device (its audio output is libao's null
    driver), on a socket of its own."""

    def __init__(self, folder):
        self.folder = folder
        self.socket = os.path.join(folder, "speechd.sock")
        self.spoken = os.path.join(folder, "spoken.txt")
        self.proc = None

    def _start(self):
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
            raise RuntimeError(f"speech-dispatcher did not start (its logs are in {self.folder})")

    def _stop(self):
        stop(self.proc)


def other_orcas():
    """The ids of this user's Orca processes."""
    out = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True, text=True).stdout
    return out.split()


class Orca(Service):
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

    def _start(self):
        deadline = time.time() + ORCA_WAIT_SECONDS
        while True:
            self._launch()
            if self.wait_for_log("ORCA: Startup complete", 60):
                return
            self._stop()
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

    def end(self):
        """Ends Orca now; leaving it afterwards does nothing more."""
        self._stop()

    def _stop(self):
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

    def text_changes(self, since=0):
        """The text changes Orca was told of from mark `since` on, in order,
        as it logs them: "text-changed:insert (1, 1, 8)"."""
        return [f"{m.group(1)} ({m.group(2)})" for m in map(TEXT_CHANGED.search, self._logged(since)) if m]

    def wait_to_say(self, wanted, since, seconds=15):
        """The first utterance from mark `since` on for which wanted(text)
        holds, or None."""
        found = wait_for(lambda: next(((text,) for text in self.spoken(since) if wanted(text)), None), seconds,
                         step=0.05)
        return found and found[0]


class Session(Service):
    """Orca, then the program, on one virtual display; `begin` is the mark
    of what Orca says from the program's start on."""

    def __init__(self, binary, display, speech, folder, locale=None, extra_env=None):
        self.orca = Orca(display.env, speech, folder, locale)
        self.binary, self.display, self.locale, self.extra_env = binary, display, locale, extra_env
        self.program = None

    def _start(self):
        self.orca.start()
        self.begin = self.orca.mark()
        self.program = Program(self.display, self.binary, self.locale, extra_env=self.extra_env)

    def _stop(self):
        self.orca.end()
        if self.program:
            self.program._stop()

    def close(self):
        """Alt+F4 while Orca still reads the window, as a blind user closes
        it; the program's exit code once it has ended (within
        CLOSE_SECONDS; close_test.py holds it to 2 s). Then Orca ends."""
        code = self.program.close(seconds=CLOSE_SECONDS)
        self.orca.end()
        return code

    def press(self, *keys):
        """Sends the keys, one after the other, each as a user presses it:
        "ctrl+z" is Ctrl down, Z down, Z up, Ctrl up (xdotool's key lets go
        of Ctrl first, and Orca takes a Z released without Ctrl as no undo);
        returns the mark of what Orca says after them."""
        since = self.orca.mark()
        actions = []
        for key in keys:
            chord = key.split("+")
            for down in chord:
                actions += ["keydown", down, "sleep", "0.03"]
            for up in reversed(chord):
                actions += ["keyup", up, "sleep", "0.03"]
        run("xdotool", *actions, env=self.program.env)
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
    its command message for the first text event of an undo, and again for
    one it takes after a key's release (which clears its note that it said
    it), so how often depends on timing alone."""
    heard = []
    for text in spoken:
        if text.endswith(" ") or text in ("num lock on", "num lock off"):
            continue
        if heard and text == heard[-1] and text in COMMAND_MESSAGES:
            continue
        heard.append(text)
    return heard


COMMAND_MESSAGES = {"undo", "redo", "rückgängig", "wiederholen"}
