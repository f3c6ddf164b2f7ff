"""Starting and stopping what a test runs. Every process that runs on while
the test goes on is started through spawn(), so that it dies with the test
also when the test itself is killed (ctest kills a test at its timeout with
SIGKILL, which no clean-up code sees), and stopped by its id (stop, finish);
a short command that the test waits for (run, subprocess.run) has a timeout. Everything a test starts with
more than one step (a display, a bus, a desktop, the program) is a Service,
used as a context manager. wait_for is the one deadline loop of the tests:
wait with it, not with a loop of one's own."""
import ctypes
import os
import select
import signal
import subprocess
import tempfile
import time

_PR_SET_PDEATHSIG = 1
_prctl = ctypes.CDLL(None, use_errno=True).prctl


def spawn(args, death_signal=signal.SIGKILL, **popen_args):
    """subprocess.Popen(args, **popen_args) for a process that must not
    outlive this one: the kernel sends it death_signal when this process
    ends, however it ends (PR_SET_PDEATHSIG, set in the child before it
    executes args). Reparented (to a subreaper, as accessibility_bus.py makes this
    process), the child keeps the setting, and it fires when the new parent
    ends. Call it from the main thread: the signal comes when the thread that
    started the child ends."""
    parent = os.getpid()

    def die_with_parent():
        _prctl(_PR_SET_PDEATHSIG, death_signal, 0, 0, 0)
        if os.getppid() != parent:  # the parent ended before the request
            os._exit(1)
    return subprocess.Popen(args, preexec_fn=die_with_parent, **popen_args)


def run(*args, env=None, timeout=10):
    return subprocess.run(args, env=env, capture_output=True, text=True, timeout=timeout).stdout.strip()


def wait_for(condition, seconds=20, step=0.1, process=None):
    """condition()'s first true value within the time, else None; asked
    every step seconds. Given a process (a Popen) that the condition waits
    on, the wait gives up as soon as that process has ended."""
    deadline = time.time() + seconds
    while True:
        value = condition()
        if value or time.time() > deadline or (process is not None and process.poll() is not None):
            return value or None
        time.sleep(step)


def stop(*procs, seconds=10):
    """Ends each process that still runs (killed if it does not end within
    the time) and collects it."""
    for p in procs:
        if p is not None and p.poll() is None:
            p.terminate()
            try:
                p.wait(timeout=seconds)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


def finish(proc, seconds=10):
    """Waits for a process that has been asked to end (its input closed, say)
    to end by itself; kills it if it does not within the time."""
    try:
        proc.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def start_server(command, what, env=None, seconds=60):
    """Starts a server that writes one line, once it accepts clients, to the
    descriptor it is given: command(fd) is its command line. Returns the
    process and that line (a display number, a bus address); raises
    RuntimeError with the server's own message when no line comes."""
    log = tempfile.TemporaryFile()
    read_fd, write_fd = os.pipe()
    proc = spawn(command(write_fd), env=env, pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=log)
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        ready, _, _ = select.select([f], [], [], seconds)
        line = f.readline().strip() if ready else ""
    with log:
        if not line:
            stop(proc)
            log.seek(0)
            message = log.read().decode(errors="replace").strip()
            raise RuntimeError(f"{what} did not start: {message or 'no message'}")
    return proc, line


class Service:
    """Something a test starts and stops, used as a context manager:
    entering starts it (_start(), once: start() may have started it before),
    leaving stops whichever of its pieces run (_stop()). When _start() fails,
    what it had started is stopped before the error goes on."""

    _started = False

    def start(self):
        if not self._started:
            self._started = True
            try:
                self._start()
            except BaseException:
                self._stop()
                raise
        return self

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self._stop()

    def _start(self):
        pass

    def _stop(self):
        pass
