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
  QT_QPA_PLATFORM=offscreen) opens the window there, and the program runs.

Usage: commandline_test.py PATH_TO_VELTRANO VERSION
"""
import os
import shutil
import subprocess
import sys
import tempfile

from xdisplay import Checks

check = Checks()
HINT = "; run it in a desktop session or set DISPLAY or WAYLAND_DISPLAY"
OPTIONS_HINT = "; Veltrano --help lists the options"


def unused_display():
    """An X display number with no server: no socket and no lock file."""
    n = 55
    while os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
        n += 1
    return f":{n}"


def main():
    binary, version = os.path.abspath(sys.argv[1]), sys.argv[2]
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
            r = subprocess.run([binary, *arguments], env=dict(base, **extra), capture_output=True, text=True,
                               timeout=30)
            check(r.returncode == status, f"{what}: exit status {status}: {r.returncode}")
            check(r.stdout == out, f"{what}: standard output {out!r}: {r.stdout!r}")
            check(r.stderr == (err + "\n" if err else ""), f"{what}: standard error {err!r}: {r.stderr!r}")

        for arguments, options in ((["--help"], ["-h, --help", "--help-all", "-v, --version"]),
                                   (["--help-all"], ["--help-all", "--platform <platformName[:options]>",
                                                     "--qwindowgeometry <geometry>", "-v, --version"])):
            r = subprocess.run([binary, *arguments], env=dict(base, DISPLAY=display), capture_output=True, text=True,
                               timeout=30)
            check(r.returncode == 0 and r.stderr == "", f"{arguments[0]}: status 0, nothing on standard error: "
                                                        f"{r.returncode}, {r.stderr!r}")
            check(r.stdout.startswith("Usage: ") and all(o in r.stdout for o in options),
                  f"{arguments[0]}: usage with {options}: {r.stdout!r}")

        # The toolkit's options open the window offscreen: the program runs
        # until it is ended.
        for arguments, extra in ((["-platform", "offscreen"], {}), ([], {"QT_QPA_PLATFORM": "offscreen"})):
            p = subprocess.Popen([binary, *arguments], env=dict(base, **extra), stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True)
            try:
                out, err = p.communicate(timeout=3)
                check(False, f"{arguments or extra}: the program runs offscreen: ended with {p.returncode}, {err!r}")
            except subprocess.TimeoutExpired:
                p.terminate()
                p.communicate()
                check(True, "runs offscreen")
    finally:
        shutil.rmtree(runtime, ignore_errors=True)
    return check.summary()


if __name__ == "__main__":
    sys.exit(main())
