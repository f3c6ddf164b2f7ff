#!/usr/bin/env python3
"""Alt+F4 closes the real Veltrano at once while assistive technology is
attached: the window goes and the program ends with exit code 0 within
CLOSE_SECONDS of the key (it takes a few tenths of a second at most; the
deadline only tells a hang from a close).

A window manager closes the window on Alt+F4 through a key grab of its own,
and drops and renews its grabs whenever the X keyboard map changes. A key
that comes in between reaches the program as a plain key, and then only the
program can close itself. The map changes when Orca starts and when it ends
(it rewrites the map with xkbcomp for its modifier keys), and on a new X
server with the first key that comes through XTEST (the keyboard that sends
switches). And while a screen reader listens, Qt holds each key
until the screen reader has answered for it: the Alt of Alt+F4 may still be
held when the window closes (under AddressSanitizer, a held key lost at the
exit fails the exit code). So the closes here are:

  - under Orca, ROUNDS programs one after another, each on a new display
    and read by Orca ("660.625 selected.") before Alt+F4: Alt+F4 the first
    key there; after Tab (a key that Orca reads); while the keyboard map is
    being rewritten as Orca rewrites it; while Orca is too busy to answer
    (stopped until the close is over); and with no window manager, where no
    grab takes the key;
  - Orca ending just before Alt+F4;
  - an AT-SPI client (pyatspi, here) that has read the window's controls, no
    screen reader, on a new display each time, Alt+F4 the first key there.

A close that fails says which part failed: the window stayed (the program
never took the close) or the window went and the process stayed (stuck on
the way out; the main thread's stack follows, when gdb is there).

Usage: close_test.py PATH_TO_VELTRANO  (with Debian's python3, for pyatspi)

Orca runs one instance per user: while another one runs, the test waits.
Orca's logs are kept when the test fails.
"""
import os
import shutil
import signal
import subprocess
import sys
import time

from accessibility_bus import BUS_PIECES, PYATSPI, AccessibilityBus
from harness import run_test
from processes import run, spawn
from program import Program
from screen_reader import ORCA_PIECES, Orca, Session, SpeechServer
from xdisplay import X_PIECES, VirtualDisplay

CLOSE_SECONDS = 2
ROUNDS = 20  # four of each kind below
CLIENT_ROUNDS = 5


def rewriting_keyboard_map(program):
    """Reads the X keyboard map and starts writing it back, as Orca does, so
    that the keys that follow come while the window manager renews its
    grabs; what collects the writer."""
    env = program.env
    keymap = subprocess.run(["xkbcomp", env["DISPLAY"], "-"], env=env, capture_output=True,
                            check=True, timeout=10).stdout
    writer = spawn(["xkbcomp", "-w0", "-", env["DISPLAY"]], stdin=subprocess.PIPE, env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    writer.stdin.write(keymap)
    writer.stdin.close()
    return lambda: writer.wait(timeout=10)


def orca_busy(orca):
    """Stops Orca until the close is over, as a screen reader busy elsewhere
    answers late: Qt still holds the Alt of Alt+F4 for it when the
    program closes. What lets Orca go on."""
    os.kill(orca.proc.pid, signal.SIGSTOP)
    return lambda: os.kill(orca.proc.pid, signal.SIGCONT)


def press(program, *keys):
    run("xdotool", "key", "--clearmodifiers", "--delay", "30", *keys, env=program.env)


def main_thread_stack(pid):
    """The main thread's frames, or why there are none."""
    if not shutil.which("gdb"):
        return "(no gdb for its stack)"
    out = subprocess.run(["gdb", "-batch", "-ex", "thread 1", "-ex", "bt", "-p", str(pid)],
                         capture_output=True, text=True, timeout=60).stdout
    return "\n".join(l for l in out.splitlines() if l.startswith("#")) or "(gdb read no stack)"


def close(check, program, what, times):
    """Alt+F4; checks that the program ends at once with exit code 0 and
    records how long it took from the key's start."""
    start = time.time()
    press(program, "alt+F4")
    try:
        code = program.proc.wait(timeout=max(0, start + CLOSE_SECONDS - time.time()))
    except subprocess.TimeoutExpired:
        shown = program.window in run("xdotool", "search", "--onlyvisible", "--name", "^Veltrano$",
                                      env=program.env).split()
        if shown:
            check(False, f"{what}: Alt+F4 left the window open: the program never took the close")
        else:
            check(False, f"{what}: the window went, but the program did not end within {CLOSE_SECONDS} s; "
                         f"its main thread:\n{main_thread_stack(program.proc.pid)}")
        return
    times.append(time.time() - start)
    check(code == 0, f"{what}: exit code 0, got {code} (a sanitizer's report, if any, is above)")


def under_orca(check, binary, speech, folder):
    """Orca runs on a display of its own and reads each program over the
    bus; each program runs on a new display."""
    times = []
    with VirtualDisplay() as home, Orca(home.env, speech, folder) as orca:
        kinds = [("Alt+F4 the first key", True, lambda p: None),
                 ("after Tab", True, lambda p: press(p, "Tab")),
                 ("keyboard map being rewritten", True, rewriting_keyboard_map),
                 ("Orca busy", True, lambda p: orca_busy(orca)),
                 ("no window manager", False, lambda p: None)]
        for n in range(ROUNDS):
            kind, window_manager, before = kinds[n % len(kinds)]
            what = f"round {n + 1}, {kind}"
            with VirtualDisplay(window_manager=window_manager) as display:
                since = orca.mark()
                with Program(display, binary) as program:
                    after = None
                    try:
                        check(orca.wait_to_say(lambda said: said == "660.625 selected.", since) is not None,
                              f"{what}: Orca reads the pay field: {orca.spoken(since)}")
                        after = before(program)
                        close(check, program, what, times)
                    finally:
                        if after:
                            after()
    return times


def orca_ending(check, binary, speech, folder):
    times = []
    with VirtualDisplay() as display:
        for n in range(2):
            what = f"Orca ending {n + 1}"
            with Session(binary, display, speech, os.path.join(folder, str(n))) as session:
                check(session.orca.wait_to_say(lambda said: said == "660.625 selected.", session.begin) is not None,
                      f"{what}: Orca reads the pay field: {session.orca.spoken(session.begin)}")
                session.orca.end()
                close(check, session.program, f"{what}, just after Orca ended", times)
    return times


def client_attached(check, binary, bus):
    times = []
    for n in range(CLIENT_ROUNDS):
        what = f"round {n + 1}"
        with VirtualDisplay() as display, Program(display, binary, bus=bus) as program:
            check(program.controls() is not None, f"{what}: the client reads the window's controls")
            close(check, program, what, times)
    return times


def main(check, argv):
    binary = os.path.abspath(argv[0])
    with AccessibilityBus() as bus, SpeechServer(check.folder("speech")) as speech:
        for name, case in (("under Orca", lambda c: under_orca(c, binary, speech, check.folder("orca"))),
                           ("Orca ending", lambda c: orca_ending(c, binary, speech, check.folder("orca-ending"))),
                           ("AT-SPI client", lambda c: client_attached(c, binary, bus))):
            with check.case(name) as c:
                times = case(c)
                if times:
                    print(f"{name}: {len(times)} closes, longest {max(times):.3f} s", flush=True)


if __name__ == "__main__":
    sys.exit(run_test(main, X_PIECES, BUS_PIECES, PYATSPI, ORCA_PIECES,
                      {"xkbcomp": ("rewriting the keyboard map, as Orca does", "x11-xkb-utils")}, logs="close"))
