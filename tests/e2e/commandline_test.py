#!/usr/bin/env python3
"""The real Veltrano started from a terminal, with no display or on Qt's
offscreen platform:

- with no display, or one that cannot be opened, it says in one line on
  standard error what is wrong and what to do and exits with status 1 (not
  killed by a signal: no abort, no core dump);
- --version, --help and --help-all answer on standard output with status 0,
  without a display; --help-all lists the toolkit's own options;
- an unknown option or an argument is one line on standard error, status 1,
  also where a display would open the window;
- the toolkit's own options keep working: -platform offscreen (or
  QT_QPA_PLATFORM=offscreen) opens the window there, and the program runs;
- the small print: an answer that cannot be written (standard output on
  /dev/full, or closed) is a write error, status 1; what the error line and
  the usage quote from the command line is escaped and cut; the answers say
  nothing of a missing XDG_RUNTIME_DIR.

Usage: commandline_test.py PATH_TO_VELTRANO VERSION
"""
import os
import shutil
import subprocess
import sys
import tempfile

from harness import run_test
from program import Program, Terminal
HINT = "; run it in a desktop session or set DISPLAY or WAYLAND_DISPLAY"
OPTIONS_HINT = "; Veltrano --help lists the options"


def unused_display():
    """An X display number with no server: no socket and no lock file."""
    n = 55
    while os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
        n += 1
    return f":{n}"


def main(check, argv):
    binary, version = os.path.abspath(argv[0]), argv[1]
    runtime = tempfile.mkdtemp(prefix="veltrano-commandline-")  # mode 0700, no Wayland socket in it
    base = {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
    base["XDG_RUNTIME_DIR"] = runtime
    display = unused_display()
    rows = [  # (what, arguments, extra environment, status, standard output, standard error)
        ("no display", [], {}, 1, "",
         "Veltrano: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)" + HINT),
        ("an X display that cannot be opened", [], {"DISPLAY": display}, 1, "",
         f"Veltrano: cannot open the display '{display}'" + HINT),
        ("a Wayland display that cannot be opened", [], {"WAYLAND_DISPLAY": "wayland-none"}, 1, "",
         "Veltrano: cannot open the Wayland display 'wayland-none'" + HINT),
        ("QT_QPA_PLATFORM=xcb, no X display", [], {"QT_QPA_PLATFORM": "xcb", "DISPLAY": display}, 1, "",
         f"Veltrano: cannot open the display '{display}'" + HINT),
        ("-platform xcb, no X display", ["-platform", "xcb"], {"WAYLAND_DISPLAY": "wayland-none"}, 1, "",
         "Veltrano: no display to show the window on (DISPLAY is not set)" + HINT),
        ("--version", ["--version"], {}, 0, f"Veltrano {version}\n", ""),
        ("-v, with an X display that cannot be opened", ["-v"], {"DISPLAY": display}, 0, f"Veltrano {version}\n",
         ""),
        ("--version with the toolkit's -style", ["-style", "fusion", "--version"], {}, 0, f"Veltrano {version}\n",
         ""),
        ("an unknown option", ["-platform", "offscreen", "--bogus"], {}, 1, "",
         "Veltrano: unknown option 'bogus'" + OPTIONS_HINT),
        ("an argument", ["payroll.dat"], {"QT_QPA_PLATFORM": "offscreen"}, 1, "",
         "Veltrano: unexpected argument 'payroll.dat'" + OPTIONS_HINT),
        ("--version with an unknown option", ["--version", "--bogus"], {}, 1, "",
         "Veltrano: unknown option 'bogus'" + OPTIONS_HINT),
    ]
    try:
        for what, arguments, extra, status, out, err in rows:
            with check.case(what) as case:
                r = subprocess.run([binary, *arguments], env=dict(base, **extra), capture_output=True, text=True,
                                   timeout=30)
                case(r.returncode == status, f"exit status {status}: {r.returncode}")
                case(r.stdout == out, f"standard output {out!r}: {r.stdout!r}")
                case(r.stderr == (err + "\n" if err else ""), f"standard error {err!r}: {r.stderr!r}")

        for arguments, options in ((["--help"], ["-h, --help", "--help-all", "-v, --version"]),
                                   (["--help-all"], ["--help-all", "--platform <platformName[:options]>",
                                                     "--qwindowgeometry <geometry>", "-v, --version"])):
            with check.case(arguments[0]) as case:
                r = subprocess.run([binary, *arguments], env=dict(base, DISPLAY=display), capture_output=True,
                                   text=True, timeout=30)
                case(r.returncode == 0 and r.stderr == "",
                     f"status 0, nothing on standard error: {r.returncode}, {r.stderr!r}")
                case(r.stdout.startswith("Usage: ") and all(o in r.stdout for o in options),
                     f"usage with {options}: {r.stdout!r}")

        long = "x" * 100000
        # (what, argv[0], arguments, standard output: a file, None for closed
        # or "-" to read it, status, standard error)
        rows = [
            ("--version on a full disk", binary, ["--version"], "/dev/full", 1,
             "Veltrano: write error on standard output: No space left on device"),
            ("--help on a full disk", binary, ["--help"], "/dev/full", 1,
             "Veltrano: write error on standard output: No space left on device"),
            ("--help-all on a full disk", binary, ["--help-all"], "/dev/full", 1,
             "Veltrano: write error on standard output: No space left on device"),
            ("--version, standard output closed", binary, ["--version"], None, 1,
             "Veltrano: write error on standard output: Bad file descriptor"),
            ("an error, standard output closed", binary, ["--version", "--bogus"], None, 1,
             "Veltrano: unknown option 'bogus'" + OPTIONS_HINT),
            ("an unknown option of 100,000 characters", binary, ["-platform", "offscreen", "--" + long], os.devnull,
             1, f"Veltrano: unknown option '{long[:64]}...'" + OPTIONS_HINT),
            ("an argument with control characters", binary, ["-platform", "offscreen", "a\x1b[2Jb\nc\u202e"],
             os.devnull, 1, "Veltrano: unexpected argument 'a\\x1b[2Jb\\nc\\u202e'" + OPTIONS_HINT),
            ("--help under a name with control characters", "Vel\x1b]0;x\atrano", ["--help"], "-", 0, ""),
        ]
        for what, name, arguments, out, status, err in rows:
            with check.case(what) as case, open(out if out not in (None, "-") else os.devnull, "w") as target:
                r = subprocess.run([name, *arguments], executable=binary, env=dict(base, DISPLAY=display),
                                   stdout=subprocess.PIPE if out == "-" else target, stderr=subprocess.PIPE,
                                   text=True, timeout=30, preexec_fn=None if out else lambda: os.close(1))
                case(r.returncode == status and r.stderr == (err + "\n" if err else ""),
                     f"status {status}, standard error {err!r}: {r.returncode}, {r.stderr!r}")
                if out == "-":
                    case(r.stdout.startswith("Usage: Vel\\x1b]0;x\\x07trano [options]\n"),
                         f"the usage names it escaped: {r.stdout[:60]!r}")

        no_runtime = {k: v for k, v in base.items() if k != "XDG_RUNTIME_DIR"}
        for arguments in (["--version"], ["--help"]):
            with check.case(f"{arguments[0]} without XDG_RUNTIME_DIR") as case:
                r = subprocess.run([binary, *arguments], env=no_runtime, capture_output=True, text=True, timeout=30)
                case(r.returncode == 0 and r.stderr == "",
                     f"status 0, nothing on standard error: {r.returncode}, {r.stderr!r}")

        # The toolkit's options open the window offscreen: the program runs
        # until it is ended.
        for arguments, extra in ((["-platform", "offscreen"], {}), ([], {"QT_QPA_PLATFORM": "offscreen"})):
            with check.case(f"{arguments or extra}") as case, \
                    Program(Terminal(dict(base, **extra)), binary, arguments=arguments, wait=False,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True) as program:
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
