#!/usr/bin/env python3
"""The end-to-end label run N times under each condition the suite must hold
in: on 1 core, on 2 cores and on all the cores this process may use (taskset,
with ctest's -j the condition's number of cores), each on an idle machine and
beside a busy loop on every one of those cores. Prints a line per run and
then a table: condition, runs, failed runs, the mean time of a run and the
tests that failed (how often). Each run's ctest output is kept in
build/default/stress/. Exit status 1 when any run failed.

Usage: stress.py N [CONDITION...] (script/test --stress ..., after the
build); the conditions are named 1-idle, 1-loaded, 2-idle, 2-loaded,
all-idle and all-loaded, all of them when none is named.
"""
import ctypes
import os
import re
import signal
import subprocess
import sys
import time
from collections import Counter

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LOGS = os.path.join(ROOT, "build", "default", "stress")
FAILED = re.compile(r"^\s*\d+ - (\S+) \((.+)\)\s*$")  # ctest's "The following tests FAILED:" lines

_prctl = ctypes.CDLL(None, use_errno=True).prctl
_PR_SET_PDEATHSIG = 1


def busy_loops(cpus):
    """A busy loop pinned to each of the cpus, ended by the kernel if this
    process ends first, however it ends."""
    parent = os.getpid()
    loops = []
    for cpu in cpus:
        def pinned(cpu=cpu):
            _prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)
            if os.getppid() != parent:
                os._exit(1)
            os.sched_setaffinity(0, {cpu})
        loops.append(subprocess.Popen(["sh", "-c", "while :; do :; done"], preexec_fn=pinned))
    return loops


def stop(loops):
    for loop in loops:
        if loop.poll() is None:
            loop.kill()
        loop.wait()


def run_label(cpus, log):
    """One run of the label on the cpus: (seconds, {test: reason}), a failure
    of ctest itself named as such."""
    cores = ",".join(map(str, cpus))
    began = time.monotonic()
    with open(log, "w") as out:
        ctest = subprocess.Popen(["taskset", "-c", cores, "ctest", "--preset", "default", "-L", "e2e",
                                  "-j", str(len(cpus))], cwd=ROOT, stdout=out, stderr=subprocess.STDOUT)
        try:
            code = ctest.wait()
        except KeyboardInterrupt:  # ctest stops its tests on SIGINT
            ctest.send_signal(signal.SIGINT)
            try:
                ctest.wait(60)
            except subprocess.TimeoutExpired:
                ctest.kill()
                ctest.wait()
            raise
    seconds = time.monotonic() - began
    with open(log) as f:
        summary = f.read().rpartition("The following tests FAILED:")[2]
    failed = dict(m.groups() for m in map(FAILED.match, summary.splitlines()) if m)
    if code and not failed:
        failed["(ctest)"] = f"exit {code}"
    return seconds, failed


def main(argv):
    cpus = sorted(os.sched_getaffinity(0))
    sizes = sorted({1, min(2, len(cpus)), len(cpus)})
    conditions = [(f"{'all' if n == len(cpus) else n}-{load}", cpus[:n], load)
                  for n in sizes for load in ("idle", "loaded")]
    names = [c[0] for c in conditions]
    if not argv or not argv[0].isdigit() or int(argv[0]) < 1 or not set(argv[1:]) <= set(names):
        print(f"usage: script/test --stress N [CONDITION...]   (N >= 1 runs of each condition: {' '.join(names)})",
              file=sys.stderr)
        return 2
    runs = int(argv[0])
    conditions = [c for c in conditions if not argv[1:] or c[0] in argv[1:]]
    os.makedirs(LOGS, exist_ok=True)
    # SIGTERM and SIGHUP end the script the way Ctrl+C does, so that the
    # loops are stopped on the way out.
    for s in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(s, signal.default_int_handler)
    print(f"stress: the e2e label {runs} time(s) under each condition, on cpus {cpus} "
          f"(all: {len(cpus)} cores)", flush=True)
    table = []
    try:
        for name, used, load in conditions:
            failures, failed_runs, seconds = Counter(), 0, 0.0
            for k in range(1, runs + 1):
                log = os.path.join(LOGS, f"{name}-{k}.log")
                loops = busy_loops(cpus) if load == "loaded" else []
                try:
                    took, failed = run_label(used, log)
                finally:
                    stop(loops)
                seconds += took
                failed_runs += bool(failed)
                failures.update(failed.keys())
                said = ", ".join(f"{t} ({why})" for t, why in failed.items()) or "passed"
                print(f"stress: {name}, run {k}/{runs}: {took:.0f} s, {said}", flush=True)
            table.append((name, len(used), runs, failed_runs, seconds / runs, failures))
    except KeyboardInterrupt:
        print("stress: interrupted; the table holds the conditions run to the end", flush=True)
    print()
    print(f"{'condition':<12} {'cores':>5} {'runs':>4} {'failed':>6} {'mean s':>7}  tests that failed (times)")
    for name, cores, n, failed_runs, mean, failures in table:
        tests = ", ".join(f"{t} ×{c}" for t, c in sorted(failures.items())) or "-"
        print(f"{name:<12} {cores:>5} {n:>4} {failed_runs:>6} {mean:>7.0f}  {tests}")
    print(f"\nctest's output of each run: {LOGS}")
    return 1 if any(row[3] for row in table) or len(table) < len(conditions) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
