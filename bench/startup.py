#!/usr/bin/env python3
"""Start-up of Veltrano beside the bare Qt window (bare_window) and a plain
window in the form's font and colours (plain_window), judged by a figure that
the machine's load cannot move, with the wall time and memory beside it.

Instructions: each program runs under callgrind, which dumps its counters
after the first QBackingStore::flush, the first frame put on the screen; the
total of that dump is the work from exec to the first frame. Measured on a
virtual X server with a window manager (openbox), without and with the
accessibility bus running (a session bus that has at-spi-bus-launcher on it
and Qt's bridge switched on; "without" gives the program an unreachable
session bus, so that nothing starts one). INSTRUCTION_RUNS (default 5) runs
of each program per case, interleaved. A ratio's verdict holds for every
combination of the runs: "yes" when the highest Veltrano count over the
lowest reference count keeps the aim, "NO" when even the lowest over the
highest misses it, else "undecided" (the runs' spread straddles the aim).

Wall time and peak RSS: startup_probe (a virtual X server with no window
manager, so that only the programs are timed), with the accessibility bus
running; PAIRS (default 100) rounds, each starting the three programs once in
a random order. A ratio is the median of the rounds' ratios with its 95 %
distribution-free interval (order statistics of the binomial). Wall time is
information only; the peak RSS ratio is judged by its interval as above.

Usage: bench/startup.py BUILD_BENCH_DIR OUT.json [PAIRS]
Writes the medians in Google Benchmark's JSON shape (for the raw results) and
prints the table of ratios with their verdicts.
"""
import json
import math
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from accessibility_bus import AccessibilityBus  # noqa: E402
from processes import spawn, stop, wait_for  # noqa: E402
from xdisplay import VirtualDisplay  # noqa: E402

AIM_BARE = 1.02  # instructions to the first frame, and peak RSS, over the bare window's
# (peak RSS beside the plain window is shown for information)
AIM_PLAIN = 1.0  # instructions to the first frame over the plain window's
NO_BUS = "unix:path=/nonexistent/veltrano-bench-bus"  # a session bus that is not there


def programs(build):
    return {"Veltrano": f"{build}/src/ui/Veltrano", "bare": f"{build}/bench/bare_window",
            "plain": f"{build}/bench/plain_window"}


def without_bus(env):
    env = dict(env, DBUS_SESSION_BUS_ADDRESS=NO_BUS)
    for var in ("AT_SPI_BUS_ADDRESS", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"):
        env.pop(var, None)
    return env


def instructions(program, env, seconds=300):
    """Instructions from exec to the end of the first flush of a frame."""
    out = tempfile.mkdtemp(prefix="veltrano-callgrind-")
    try:
        proc = spawn(["valgrind", "--tool=callgrind", "--dump-after=QBackingStore::flush*",
                      f"--callgrind-out-file={out}/cg.%p", program], env=env,
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        first = f"{out}/cg.{proc.pid}.1"

        def dumped():
            try:
                with open(first, encoding="utf-8") as f:
                    return [int(line.split()[1]) for line in f if line.startswith("totals:")]
            except OSError:
                return []
        found = wait_for(dumped, seconds, step=0.05, process=proc)
        stop(proc)
        if not found:
            raise SystemExit(f"startup.py: {program} under callgrind drew no frame in {seconds} s "
                             f"(exit {proc.returncode})")
        return dumped()[0]
    finally:
        shutil.rmtree(out, ignore_errors=True)


def probe(build, program, env):
    """One start of the program under startup_probe: its JSON result."""
    done = subprocess.run([f"{build}/bench/startup_probe", "1", "200", program], env=env,
                          capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise SystemExit(f"startup.py: startup_probe {program} exited {done.returncode}: "
                         f"{done.stderr.strip() or 'no message'}")
    return json.loads(done.stdout)


def median_interval(values, confidence=0.95):
    """The median and a distribution-free interval for it: the order
    statistics (j, n-1-j) with P(j < Binomial(n, 1/2) <= n-1-j) >= confidence."""
    v = sorted(values)
    n = len(v)
    cdf, j = 0.0, 0
    for k in range(n + 1):  # the largest j with P(B <= j) <= (1 - confidence) / 2
        cdf += math.comb(n, k) / 2 ** n
        if cdf > (1 - confidence) / 2:
            j = max(k - 1, 0)
            break
    return statistics.median(v), v[j], v[n - 1 - j]


def verdict(low, high, aim):
    return "yes" if high <= aim else ("NO" if low > aim else "undecided")


def measure_instructions(build, runs):
    """{case: {program: [counts]}} for the cases "no bus" and "bus"."""
    counts = {}
    with VirtualDisplay(window_manager=True) as display:
        counts["no bus"] = {name: [] for name in programs(build)}
        env = without_bus(display.env)
        for _ in range(runs):
            for name, path in programs(build).items():
                counts["no bus"][name].append(instructions(path, env))
        with AccessibilityBus() as bus:
            env = dict(display.env, **bus.env)
            instructions(programs(build)["bare"], env)  # the bus's registry starts on the first use
            counts["bus"] = {name: [] for name in programs(build)}
            for _ in range(runs):
                for name, path in programs(build).items():
                    counts["bus"][name].append(instructions(path, env))
    return counts


def measure_wall(build, rounds):
    """{program: {"first_frame_ms": [...], "startup_ms": [...], "peak_rss_kib": [...]}}, one
    entry per round in round order."""
    samples = {name: {"startup_ms": [], "first_frame_ms": [], "peak_rss_kib": []} for name in programs(build)}
    with VirtualDisplay(window_manager=False) as display, AccessibilityBus() as bus:
        env = dict(display.env, **bus.env)
        probe(build, programs(build)["bare"], env)  # the bus's registry starts on the first use
        for _ in range(rounds):
            order = list(programs(build).items())
            random.shuffle(order)  # no program always first after the others
            for name, path in order:
                for key, values in probe(build, path, env).items():
                    samples[name][key] += values
    return samples


def main():
    build, out = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    runs = int(os.environ.get("INSTRUCTION_RUNS", "5"))
    counts = measure_instructions(build, runs)
    wall = measure_wall(build, rounds)

    table = [("start-up comparison", "ratio", "range or 95 % interval", "aim", "holds")]
    for case in ("bus", "no bus"):
        c = counts[case]
        for ref, aim in (("bare", AIM_BARE), ("plain", AIM_PLAIN)):
            mid = statistics.median(c["Veltrano"]) / statistics.median(c[ref])
            low, high = min(c["Veltrano"]) / max(c[ref]), max(c["Veltrano"]) / min(c[ref])
            table.append((f"instructions to first frame / {ref} window, {case}", f"{mid:.4f}",
                          f"{low:.4f} - {high:.4f}", f"<= {aim:g}", verdict(low, high, aim)))
    for key, label, aims in (("peak_rss_kib", "peak RSS after first frame", {"bare": AIM_BARE}),
                             ("first_frame_ms", "wall time to first frame", {}),
                             ("startup_ms", "wall time to window mapped", {})):
        for ref in ("bare", "plain"):
            aim = aims.get(ref)
            ratios = [v / r for v, r in zip(wall["Veltrano"][key], wall[ref][key])]
            mid, low, high = median_interval(ratios)
            table.append((f"{label} / {ref} window, bus ({len(ratios)} rounds)", f"{mid:.4f}",
                          f"{low:.4f} - {high:.4f}", f"<= {aim:g}" if aim else "-",
                          verdict(low, high, aim) if aim else "-"))

    benchmarks = []
    for case, c in counts.items():
        for name, values in c.items():
            benchmarks.append({"run_name": f"Instructions/{name}/{case.replace(' ', '_')}",
                               "aggregate_name": "median", "real_time": statistics.median(values),
                               "time_unit": "ns", "runs": values})
    for name, s in wall.items():
        for key in s:
            benchmarks.append({"run_name": f"{key}/{name}", "aggregate_name": "median",
                               "real_time": statistics.median(s[key]),
                               "time_unit": "ms" if key.endswith("_ms") else "ns", "runs": s[key]})
    with open(out, "w", encoding="utf-8") as f:
        json.dump({"benchmarks": benchmarks}, f, indent=1)

    for case, c in counts.items():
        print(f"instructions to the first frame, {case}: " + ", ".join(
            f"{name} {statistics.median(v) / 1e6:.2f} M ({min(v) / 1e6:.2f} - {max(v) / 1e6:.2f})"
            for name, v in c.items()) + f", {runs} runs each")
    for name, s in wall.items():
        print(f"{name}: first frame median {statistics.median(s['first_frame_ms']):.1f} ms, "
              f"peak RSS median {statistics.median(s['peak_rss_kib'])} KiB over {rounds} rounds")
    widths = [max(len(r[i]) for r in table) for i in range(5)]
    print()
    for i, r in enumerate(table):
        print("  ".join(f"{cell:<{w}}" if k in (0, 2, 3) else f"{cell:>{w}}" if k == 1 else cell
                        for k, (cell, w) in enumerate(zip(r, widths))))
        if i == 0:
            print("  ".join("-" * w for w in widths))


if __name__ == "__main__":
    main()
