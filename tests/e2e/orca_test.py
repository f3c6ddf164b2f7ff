#!/usr/bin/env python3
"""The real Veltrano read by the real screen reader: Orca on a virtual X
server with a window manager, in a D-Bus session of its own with the
accessibility bus, speaking through a speech server that makes no sound, and
driven with the keys a blind user presses (sent with xdotool). What Orca says
is read, as it says it, from the lines "SPEECH OUTPUT: '...'" of its debug
log.

It holds when Orca says "660.625 selected." at start and "Pelvo selected."
after Tab; when Home and Ctrl+Right word by word to the end of the pay field
are read and leave the program answering (after Space on "Löschen", Orca
reads the next worker's pay); and when, under the German locale, Orca (then
speaking German) reads the pay field as "660,625".

Usage: orca_test.py PATH_TO_VELTRANO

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
from xdisplay import X_PIECES, Checks, Program, VirtualDisplay, missing, report_missing, run, stop

SPEECH_MODULE = "/usr/lib/speech-dispatcher-modules/sd_generic"
ORCA_WAIT_SECONDS = 240
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*(?:\{|voice=|$)")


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
        self.proc = subprocess.Popen(
            ["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", conf,
             "--communication-method", "unix_socket", "--socket-path", self.socket,
             "--pid-file", os.path.join(self.folder, "speechd.pid"), "--log-dir", self.folder],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 20
        while not os.path.exists(self.socket):
            if time.time() > deadline or self.proc.poll() is not None:
                self.__exit__()
                raise RuntimeError(f"speech-dispatcher did not start (its logs are in {self.folder})")
            time.sleep(0.05)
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
            if self.wait_for_log("ORCA: Startup complete", 60, give_up=lambda: self.proc.poll() is not None):
                return self
            self.__exit__()
            if not other_orcas():
                with open(os.path.join(self.folder, "orca.out")) as f:
                    raise RuntimeError(f"Orca did not start: {f.read().strip() or 'see orca.log'} ({self.folder})")
            print(f"another Orca runs for this user (pid {' '.join(other_orcas())}); waiting", flush=True)
            while other_orcas():
                if time.time() > deadline:
                    raise RuntimeError("another Orca of this user kept running; Orca allows one per user")
                time.sleep(1)

    def _launch(self):
        self.master, self.slave = pty.openpty()
        tty.setraw(self.slave)
        self.reader = threading.Thread(target=self._collect, daemon=True)
        self.reader.start()
        with open(os.path.join(self.folder, "orca.out"), "w") as out:
            self.proc = subprocess.Popen(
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

    def wait_for_log(self, text, seconds, give_up=lambda: False):
        deadline = time.time() + seconds
        while time.time() < deadline and not give_up():
            with self.lock:
                if any(text in line for line in self.lines):
                    return True
            time.sleep(0.05)
        return False

    def mark(self):
        """Where the speech from now on starts."""
        return len(self.spoken())

    def spoken(self, since=0):
        with self.lock:
            lines = list(self.lines)
        return [m.group(1) for m in map(SPEECH.search, lines) if m][since:]

    def wait_to_say(self, wanted, since, seconds=15):
        """The first utterance from mark `since` on for which wanted(text)
        holds, or None."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            for text in self.spoken(since):
                if wanted(text):
                    return text
            time.sleep(0.05)
        return None


class Session:
    """Orca, then the program, on one virtual display."""

    def __init__(self, binary, display, speech, folder, locale=None):
        self.orca = Orca(display.env, speech, folder, locale)
        self.binary, self.display, self.locale = binary, display, locale

    def __enter__(self):
        self.orca.__enter__()
        self.start = self.orca.mark()
        self.program = Program(self.display, self.binary, self.locale)
        return self

    def __exit__(self, *exc):
        self.orca.__exit__()
        if self.program.proc.poll() is None:
            self.program.proc.kill()
            self.program.proc.wait()

    def close(self):
        """Orca ends first: while it listens, the toolkit holds each key
        event until Orca has seen it, and alt+F4 would end the program with
        one still held. Then the program closes; its exit code."""
        self.orca.__exit__()
        # On the way out the toolkit's accessibility bridge talks to the
        # accessibility registry, which may still be taking Orca's leave; a
        # D-Bus call waits up to 25 s for its reply, so the program is given
        # longer than that to end.
        return self.program.close(seconds=40)

    def press(self, *keys):
        """Sends the keys; returns the mark of what Orca says after them."""
        since = self.orca.mark()
        run("xdotool", "key", "--clearmodifiers", "--delay", "60", *keys, env=self.program.env)
        return since

    def says(self, text, since, seconds=15):
        return self.orca.wait_to_say(lambda said: said == text, since, seconds) is not None


def read_in_english(check, binary, display, speech, folder):
    with Session(binary, display, speech, folder) as s:
        orca = s.orca
        check(s.says("660.625 selected.", s.start), f"at start Orca says '660.625 selected.': {orca.spoken(s.start)}")
        since = s.press("Tab")
        check(s.says("Pelvo selected.", since), f"after Tab Orca says 'Pelvo selected.': {orca.spoken(since)}")
        since = s.press("shift+Tab")
        check(s.says("660.625 selected.", since), f"back on the pay field: {orca.spoken(since)}")

        since = s.press("Home")
        check(s.says("6", since), f"Home: Orca reads the first character: {orca.spoken(since)}")
        for word in ("660", ".", "625"):  # the field's word steps, to its end
            since = s.press("ctrl+Right")
            check(s.says(word, since), f"Ctrl+Right reads {word!r}: {orca.spoken(since)}")
        since = s.press("ctrl+Right")  # at the end: the caret stays, nothing to read
        time.sleep(1)
        since = s.press("Tab", "Tab")
        check(orca.wait_to_say(lambda said: said.startswith("Löschen"), since) is not None,
              f"Tab, Tab: on the button: {orca.spoken(since)}")
        s.press("space")
        since = s.press("Tab")
        # The pay comes as "1553 selected." when Orca presents the focus, or
        # as "1553" when it has just announced the selection; either reads
        # the whole pay.
        check(orca.wait_to_say(lambda said: said in ("1553", "1553 selected."), since) is not None,
              f"after Space on the button and Tab, Orca reads the next pay: {orca.spoken(since)}")
        check(s.close() == 0, "the program closes with alt+F4 and exit code 0")


def read_in_german(check, binary, display, speech, folder):
    with Session(binary, display, speech, folder, "de_DE.UTF-8") as s:
        said = s.orca.wait_to_say(lambda text: "660,625" in text and "ausgewählt" in text, s.start)
        check(said is not None, f"German: Orca reads the pay field as '660,625 ausgewählt.': {s.orca.spoken(s.start)}")
        check(s.close() == 0, "German: the program closes with alt+F4 and exit code 0")


def main():
    absent = missing({**X_PIECES, **BUS_PIECES, "orca": ("the screen reader", "orca"),
                      "speech-dispatcher": ("Orca's speech server", "speech-dispatcher"),
                      SPEECH_MODULE: ("the silent speech module", "speech-dispatcher"),
                      "pgrep": ("other Orca instances", "procps")})
    if absent:
        return report_missing(absent)

    binary = os.path.abspath(sys.argv[1])
    check = Checks()
    folder = tempfile.mkdtemp(prefix="veltrano-orca-")
    with AccessibilityBus(), SpeechServer(os.path.join(folder, "speech")) as speech:
        for reading, name in ((read_in_english, "en"), (read_in_german, "de")):
            try:
                with VirtualDisplay() as display:
                    reading(check, binary, display, speech, os.path.join(folder, name))
            except (RuntimeError, subprocess.TimeoutExpired, IndexError) as e:
                check(False, f"[{name}] {e}")
    if check.failed:
        print("Orca's logs (orca.log, orca.out) and the speech server's are in", folder)
    else:
        shutil.rmtree(folder, ignore_errors=True)
    return check.summary()


if __name__ == "__main__":
    sys.exit(main())
