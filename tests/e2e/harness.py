"""How an end-to-end test script is written: one script per ctest entry,

    def main(check, argv):
        binary = os.path.abspath(argv[0])
        with VirtualDisplay() as display:
            for row in ROWS:
                with check.case(row.name) as case, Program(display, binary) as program:
                    case(program.frame() == FRAME, f"frame at {FRAME}: {program.frame()}")

    if __name__ == "__main__":
        sys.exit(run_test(main, X_PIECES))

- needs(): what the script needs (programs, files, Python modules), from the
  tables of the modules that start them (xdisplay.X_PIECES, ...). A missing
  piece fails the test with its Debian package named: no e2e entry tells
  ctest of a skip (none has SKIP_RETURN_CODE), and script/bootstrap installs
  every piece, so a machine without one has a fault to mend.
- Checks: a check counts and reports each failure as it happens and the
  script goes on, so that one run shows every step that went wrong.
  check.case(name) is one case: its checks are prefixed with [name], and an
  exception in it is a failure of that case (with its traceback), after
  which the next case runs. Checks(logs=...) keeps a folder for logs, removed
  when the test passes and named when it fails.
- run_test(): needs(), then main(check, argv); an exception outside any case
  fails the test; the exit status is the summary's.
- JsonChild: a child process that takes one JSON command a line and answers
  in JSON lines (say() and commands() on its side), each answer waited for
  with a deadline: for calls that may freeze the program, made where a
  frozen call cannot freeze the test.
"""
import contextlib
import json
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import traceback

from processes import Service, finish, spawn


def missing(*tables):
    """The (what, Debian package) pairs of the pieces that are not there.
    Each table maps a piece to (what it is for, package): a program's name
    (found in PATH), an absolute path (a program or file that must exist),
    or "python:MODULE" ("python:gi:NAMESPACE" for a GObject namespace), which
    must import in this interpreter."""
    absent = []
    for table in tables:
        for piece, (what, package) in table.items():
            if piece.startswith("python:"):
                if not _imports(piece[len("python:"):]):
                    absent.append((f"{piece[len('python:'):]} for {sys.executable}: {what}", package))
            elif not (os.path.exists(piece) if os.path.isabs(piece) else shutil.which(piece)):
                absent.append((f"{piece}: {what}", package))
    return absent


def _imports(module):
    try:
        if module.startswith("gi:"):
            import gi
            gi.require_version(module[3:], "2.0")
            __import__("gi.repository." + module[3:])
        else:
            __import__(module)
    except (ImportError, ValueError):
        return False
    return True


def needs(*tables):
    """Ends the test as failed (exit status 1) when a piece of the tables is
    missing, naming each and its package."""
    absent = missing(*tables)
    for what, package in absent:
        print(f"MISSING {what} (Debian package {package}; script/bootstrap installs it)", flush=True)
    if absent:
        print(f"0 passed, {len(absent)} failed: the test cannot run", flush=True)
        sys.exit(1)


class Checks:
    """Counts checks and reports each failure as it happens; the cases of a
    test and the folder its logs are kept in."""

    def __init__(self, logs=None):
        self.passed, self.failed = 0, []
        self.logs = tempfile.mkdtemp(prefix=f"veltrano-{logs}-") if logs else None

    def __call__(self, condition, what):
        if condition:
            self.passed += 1
        else:
            self.failed.append(what)
            print("FAIL:", what, flush=True)
        return condition

    @contextlib.contextmanager
    def case(self, name):
        """One case: yields its check, which prefixes [name]; an exception
        inside is a failure of the case, and the test goes on after it."""
        def check(condition, what):
            return self(condition, f"[{name}] {what}")
        try:
            yield check
        except Exception as e:  # noqa: BLE001: any fault of the case is its failure
            traceback.print_exc(file=sys.stdout)
            self(False, f"[{name}] {type(e).__name__}: {e}")

    def folder(self, name):
        """A folder of that name for logs (Checks(logs=...))."""
        path = os.path.join(self.logs, name)
        os.makedirs(path, exist_ok=True)
        return path

    def summary(self):
        if self.logs:
            if self.failed:
                print("the logs are in", self.logs)
            else:
                shutil.rmtree(self.logs, ignore_errors=True)
        print(f"{self.passed} passed, {len(self.failed)} failed")
        return 1 if self.failed else 0


def run_test(main, *tables, logs=None):
    """Runs a test script: needs(*tables), then main(check, argv) with
    Checks(logs); an exception that leaves main is a failure. The exit
    status."""
    needs(*tables)
    check = Checks(logs)
    try:
        main(check, sys.argv[1:])
    except Exception as e:  # noqa: BLE001
        traceback.print_exc(file=sys.stdout)
        check(False, f"the test stopped: {type(e).__name__}: {e}")
    return check.summary()


class ChildEnded(RuntimeError):
    pass


class JsonChild(Service):
    """A child process (args) that reads one JSON command a line on its
    standard input and writes JSON lines; next() waits for its next line
    with a deadline."""

    def __init__(self, args, env):
        self.args, self.env = args, env
        self.proc = None
        self.lines = queue.Queue()
        self.start()

    def _start(self):
        self.proc = spawn(self.args, env=self.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self._pump, daemon=True).start()

    def _pump(self):
        for line in self.proc.stdout:
            self.lines.put(json.loads(line))
        self.lines.put(None)

    def send(self, **command):
        self.proc.stdin.write(json.dumps(command) + "\n")
        self.proc.stdin.flush()

    def next(self, waiting_for, seconds):
        """The child's next line; TimeoutError when none comes within the
        time, ChildEnded when the child has ended."""
        try:
            line = self.lines.get(timeout=seconds)
        except queue.Empty:
            raise TimeoutError(f"{waiting_for} did not answer within {seconds} s") from None
        if line is None:
            raise ChildEnded(f"the child ended while waiting for {waiting_for}")
        return line

    def _stop(self):
        if self.proc:
            self.proc.stdin.close()
            finish(self.proc)


def commands():
    """In the child: the commands, one a line on standard input."""
    for line in sys.stdin:
        yield json.loads(line)


def say(**fields):
    """In the child: one line of answer."""
    print(json.dumps(fields), flush=True)
