#!/usr/bin/env python3
"""The real Veltrano started from a terminal, for what only the program
itself shows (the answers and lines themselves are unit cases of
tests/platform/qt/start/commandline_test.cpp):

- with no display, it says in one line on standard error what is wrong and
  what to do and exits with status 1 (not killed by a signal: no abort, no
  core dump);
- --version and --help-all answer on standard output with status 0, without
  a display; --version names the version the build was made with, --help-all
  lists Qt's own options;
- an answer that cannot be written (standard output on /dev/full, or closed)
  is a write error, status 1; with standard output closed an error still
  says its line;
- the usage quotes the program's name (argv[0]) escaped;
- the answers say nothing of a missing XDG_RUNTIME_DIR;
- Qt's own options keep working: -platform offscreen (or
  QT_QPA_PLATFORM=offscreen) opens the window there, and the program runs.

Usage: commandline_test.py PATH_TO_VELTRANO VERSION
"""
import os
import shutil
import subprocess
import sys
import tempfile

from harness import run_test
from program import Program, Terminal
OPTIONS_HINT = "; Veltrano --help lists the options"
FULL = "Veltrano: write error on standard output: No space left on device"
CLOSED = ["sh", "-c", 'exec "$@" >&-', "sh"]  # runs the program with standard output closed


def unused_display():
    """An X display number with no server: no socket and no lock file."""
    n = 55
    while os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
        n += 1
    return f":{n}"


def started(binary, env, arguments, name=None, stdout=subprocess.PIPE, wrapper=()):
    """The program started from a terminal with env, under argv[0] name if given."""
    named = {"executable": binary} if name else {}
    return Program(Terminal(env), name or binary, arguments=arguments, wrapper=wrapper, wait=False, stdout=stdout,
                   stderr=subprocess.PIPE, text=True, **named)


def answered(binary, env, arguments, **how):
    """(status, standard output or None, standard error) of the program's answer."""
    with started(binary, env, arguments, **how) as program:
        out, err = program.proc.communicate(timeout=30)
        return program.proc.returncode, out, err


def main(check, argv):
    binary, version = os.path.abspath(argv[0]), argv[1]
    runtime = tempfile.mkdtemp(prefix="veltrano-commandline-")  # mode 0700, no Wayland socket in it
    base = {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
    base["XDG_RUNTIME_DIR"] = runtime
    unopened = dict(base, DISPLAY=unused_display())
    try:
        with check.case("no display") as case:
            line = ("Veltrano: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                    "run it in a desktop session or set DISPLAY or WAYLAND_DISPLAY\n")
            status, out, err = answered(binary, base, [])
            case((status, out, err) == (1, "", line), f"status 1, the one line {line!r}: {status}, {out!r}, {err!r}")

        with check.case("--version, no display") as case:
            status, out, err = answered(binary, base, ["--version"])
            case((status, out, err) == (0, f"Veltrano {version}\n", ""),
                 f"status 0, 'Veltrano {version}': {status}, {out!r}, {err!r}")

        with check.case("--help-all, no display") as case:
            options = ["--help-all", "--platform <platformName[:options]>", "--qwindowgeometry <geometry>",
                       "-v, --version"]
            status, out, err = answered(binary, base, ["--help-all"])
            case(status == 0 and err == "", f"status 0, nothing on standard error: {status}, {err!r}")
            case(out.startswith("Usage: ") and all(o in out for o in options), f"usage with {options}: {out!r}")

        # (what, arguments, how: a file for standard output or CLOSED, status, standard error)
        rows = [
            ("--version on a full disk", ["--version"], "/dev/full", 1, FULL),
            ("--help on a full disk", ["--help"], "/dev/full", 1, FULL),
            ("--help-all on a full disk", ["--help-all"], "/dev/full", 1, FULL),
            ("--version, standard output closed", ["--version"], CLOSED, 1,
             "Veltrano: write error on standard output: Bad file descriptor"),
            ("an error, standard output closed", ["--version", "--bogus"], CLOSED, 1,
             "Veltrano: unknown option 'bogus'" + OPTIONS_HINT),
        ]
        for what, arguments, out, status, err in rows:
            with check.case(what) as case, open(os.devnull if out is CLOSED else out, "w") as target:
                how = {"wrapper": CLOSED, "stdout": subprocess.DEVNULL} if out is CLOSED else {"stdout": target}
                got, _, said = answered(binary, unopened, arguments, **how)
                case(got == status and said == err + "\n",
                     f"status {status}, standard error {err!r}: {got}, {said!r}")

        with check.case("--help under a name with control characters") as case:
            status, out, err = answered(binary, unopened, ["--help"], name="Vel\x1b]0;x\atrano")
            case(status == 0 and err == "", f"status 0, nothing on standard error: {status}, {err!r}")
            case(out.startswith("Usage: Vel\\x1b]0;x\\x07trano [options]\n"), f"the usage names it escaped: {out[:60]!r}")

        no_runtime = {k: v for k, v in base.items() if k != "XDG_RUNTIME_DIR"}
        for arguments in (["--version"], ["--help"]):
            with check.case(f"{arguments[0]} without XDG_RUNTIME_DIR") as case:
                status, _, err = answered(binary, no_runtime, arguments)
                case(status == 0 and err == "", f"status 0, nothing on standard error: {status}, {err!r}")

        # Qt's options open the window offscreen: the program runs
        # until it is ended.
        for arguments, extra in ((["-platform", "offscreen"], {}), ([], {"QT_QPA_PLATFORM": "offscreen"})):
            with check.case(f"{arguments or extra}") as case, \
                    started(binary, dict(base, **extra), arguments, stdout=subprocess.DEVNULL) as program:
                try:
                    program.proc.wait(timeout=3)
                    case(False, f"the program runs offscreen: ended with {program.proc.returncode}, "
                                f"{program.proc.stderr.read()!r}")
                except subprocess.TimeoutExpired:
                    case(True, "runs offscreen")
    finally:
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(run_test(main))
