#!/usr/bin/env python3
"""The real Veltrano started in an environment gone wrong, on an X server
with no window manager: one table, a row per case, each either a working
window at the designed scale (at (200, 99), 367 x 173, Ctrl+C in the pay
field copies 660.625) or refused with one line and a non-zero status; none
hangs (DEADLINE only tells a hang from a start) or crashes.

- Scaling variables no window can be shown at (QT_SCALE_FACTOR of 0, nan,
  inf, 1e9 or -1; QT_FONT_DPI of 100000 or -96; a QT_SCREEN_SCALE_FACTORS of
  0) are ignored with one line on standard error: the window opens at the
  screen's own scale. (Qt alone: no window and an idle process, a crash, or
  a window of 32302 x 32302 pixels.)
- Standard error closed while Qt warns (an unknown -style), or
  all three standard descriptors closed: the window opens, and each closed
  descriptor of the running program is /dev/null (what it writes there is
  lost; nothing of it can be read). (Qt alone writes the warning into its X
  connection and waits forever for the server.)
- A memory limit too low for a window (ulimit -v 100000): refused, status 1.
  (Qt alone: waits forever for its session-bus thread.)
- An X server at a depth of 8 bits (PseudoColor visuals first), on which
  Qt cannot draw: refused, status 1. (Qt alone: "Painter not
  active", then a crash as the pay field draws its caret.) At 15 and 16
  bits the window opens and is drawn as at 24 bits, each pixel's colours
  within TOLERANCE.

Each row prints its outcome and how long it took, to exit or until the
window showed.

Usage: environment_test.py PATH_TO_VELTRANO
"""
import os
import subprocess
import sys
import tempfile

from desktops import png_pixels
from harness import run_test
from processes import stop, wait_for
from program import Program
from xdisplay import X_PIECES, Holder, VirtualDisplay

DEADLINE = 30  # seconds; a start takes a few tenths
IGNORED = "Veltrano: ignored {}='{}', not a number from 0.5 to 8"
NO_ROOM = ("Veltrano: not enough memory to open the window (64 MB more address space needed); "
           "the memory limit (ulimit -v) is too low")
NO_DRAWING = ("Veltrano: cannot draw the window on the display's 8-bit PseudoColor visual; run the X server at a "
              "depth of 16 or 24 bits")
SHOT_PIECES = {"import": ("screenshots of an X server", "imagemagick"),
               "convert": ("screenshots decoded", "imagemagick")}
# What the shell's redirections after the program close: descriptor numbers.
CLOSING = {"<&-": 0, ">&-": 1, "2>&-": 2}

# (what, environment, shell before the program, after it, outcome): the
# outcome is the line on standard error and the exit status, None for a
# window that works; "" for no line, None where standard error is closed.
ROWS = [("nothing wrong", {}, "", "", ("", None))]
ROWS += [(f"QT_SCALE_FACTOR={v}", {"QT_SCALE_FACTOR": v}, "", "", (IGNORED.format("QT_SCALE_FACTOR", v), None))
         for v in ("0", "nan", "inf", "1e9", "-1")]
ROWS += [(f"QT_FONT_DPI={v}", {"QT_FONT_DPI": v}, "", "",
          (f"Veltrano: ignored QT_FONT_DPI='{v}', not a whole number from 48 to 768", None))
         for v in ("100000", "-96")]
ROWS += [
    ("QT_SCREEN_SCALE_FACTORS=0", {"QT_SCREEN_SCALE_FACTORS": "0"}, "", "",
     ("Veltrano: ignored QT_SCREEN_SCALE_FACTORS='0', not a list of numbers from 0.5 to 8 (as '1.5;2' or "
      "'DP-1=2')", None)),
    ("standard error closed, Qt warns", {}, "", "-style nosuch 2>&-", (None, None)),
    ("standard error closed, QT_SCALE_FACTOR=0", {"QT_SCALE_FACTOR": "0"}, "", "2>&-", (None, None)),
    ("all three standard descriptors closed", {}, "", "<&- >&- 2>&-", (None, None)),
    ("ulimit -v 100000", {}, "ulimit -v 100000 &&", "", (NO_ROOM, 1)),
]
# (depth of the X server, outcome), nothing else wrong; a window that works
# is drawn as at 24 bits, each colour within TOLERANCE (Xvfb's picture at 15
# and 16 bits is at most 11 off).
DEPTHS = [(8, (NO_DRAWING, 1)), (15, ("", None)), (16, ("", None))]
TOLERANCE = 32


def started(display, binary, env, before, after, log):
    """The program started through the shell (a limit set, descriptors
    closed), its standard error to the log; its window None if it ended or
    showed none within DEADLINE."""
    return Program(display, binary, wrapper=("sh", "-c", f'{before} exec "$0" {after}'), extra_env=env,
                   seconds=DEADLINE, must_show=False, stdout=subprocess.DEVNULL, stderr=log)


def error(log):
    log.seek(0)
    return log.read().decode(errors="replace").strip()


def outcome(check, program, status):
    """Checks the window, or the exit status, of a started program; its
    outcome in words."""
    code = program.proc.poll()  # None: still running
    seconds = program.seconds_to_show
    if status is not None:
        check(program.window is None and code == status, f"status {status}, no window: {code}")
        return f"status {code} in {seconds:.2f} s"
    if not check(program.window is not None, f"a window within {DEADLINE} s: "
                                             f"{'none, still running' if code is None else code}"):
        return f"no window after {seconds:.2f} s, {'still running' if code is None else code}"
    check(program.geometry() == (200, 99, 367, 173), f"at (200, 99), 367 x 173: {program.geometry()}")
    check(program.wait_for_copy("660.625") == "660.625", "the pay field copies 660.625")
    return f"window in {seconds:.2f} s"


def descriptors(check, program, after):
    """Checks that each standard descriptor that the shell closed is
    /dev/null in the running program."""
    for fd in sorted(CLOSING[word] for word in after.split() if word in CLOSING):
        try:
            target = os.readlink(f"/proc/{program.proc.pid}/fd/{fd}")
        except OSError as e:
            target = f"unreadable ({e.strerror})"
        check(target == "/dev/null", f"descriptor {fd} is /dev/null: {target}")


def window_shot(program, folder):
    """(width, height, rows of RGB bytes) of the window at 8 bits a colour,
    once two shots in a row agree (the window has painted)."""
    path = os.path.join(folder, "window.png")
    last = [None]

    def settled():
        subprocess.run(["import", "-window", program.window, "-depth", "8", "PNG24:" + path], env=program.env,
                       capture_output=True, timeout=30)
        shot = png_pixels(path) if os.path.exists(path) else None
        same = shot is not None and shot == last[0]
        last[0] = shot
        return same and shot
    return wait_for(settled, seconds=20, step=0.3)


def drawn_alike(check, shot, reference):
    """Checks that the shot shows the reference's picture, each colour of
    each pixel within TOLERANCE."""
    if not check(reference is not None, "a shot at 24 bits to compare with"):
        return
    if not check(shot is not None and shot[:2] == reference[:2],
                 f"a settled shot of {reference[:2]}: {shot and shot[:2]}"):
        return
    worst = max((abs(a - b), y) for y, (row, ref) in enumerate(zip(shot[2], reference[2])) for a, b in zip(row, ref))
    check(worst[0] <= TOLERANCE, f"drawn as at 24 bits, within {TOLERANCE}: {worst[0]} off in row {worst[1]}")


def run_row(check, display, binary, what, env, before, after, line, status, folder, shoot=False, compare=False,
            reference=None):
    """One row on the display; the window's shot when it opened, if asked
    to shoot, or to compare it with the reference."""
    shot = None
    with check.case(what) as case, tempfile.TemporaryFile() as log, \
            started(display, binary, env, before, after, log) as program:
        said = outcome(case, program, status)
        if program.window is not None and (shoot or compare):
            program.key("Tab", "Tab")  # to the button: no caret blinks in the shot
            shot = window_shot(program, folder)
            if compare:
                drawn_alike(case, shot, reference)
        if line is None:
            descriptors(case, program, after)
        stop(program.proc)
        case(program.proc.returncode in (status, -15), f"no crash: {program.proc.returncode}")
        if line is not None:
            case(error(log) == line, f"standard error {line!r}: {error(log)!r}")
        heard = "standard error closed" if line is None else error(log) or "nothing on standard error"
        print(f"{what}: {said}; {heard}", flush=True)
    return shot


def main(check, argv):
    binary = os.path.abspath(argv[0])
    reference = None
    with tempfile.TemporaryDirectory(prefix="veltrano-environment-") as folder:
        with VirtualDisplay(window_manager=False) as display, Holder(display):
            for what, env, before, after, (line, status) in ROWS:
                if "ulimit -v" in before and "ASAN_OPTIONS" in os.environ:
                    # AddressSanitizer reserves terabytes of address space for
                    # its shadow memory: under a memory limit it refuses to
                    # start.
                    print(f"{what}: not run under AddressSanitizer", flush=True)
                    continue
                shot = run_row(check, display, binary, what, env, before, after, line, status, folder,
                               shoot=what == "nothing wrong")
                reference = reference or shot
        for depth, (line, status) in DEPTHS:
            with VirtualDisplay(window_manager=False, depth=depth) as display, Holder(display):
                run_row(check, display, binary, f"an X server at {depth} bits", {}, "", "", line, status, folder,
                        compare=status is None, reference=reference)


if __name__ == "__main__":
    sys.exit(run_test(main, X_PIECES, SHOT_PIECES))
