#!/usr/bin/env python3
"""Start-up time and peak memory of Veltrano beside the bare Qt program, on a
virtual X server with no window manager (so that nothing but the programs
themselves is timed). Runs the two alternately and writes the medians in
Google Benchmark's JSON shape for report.py.

Usage: bench/startup.py BUILD_BENCH_DIR OUT.json [RUNS]
"""
import json
import os
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from xdisplay import VirtualDisplay  # noqa: E402


def probe(build, program, env):
    """One start of the program under startup_probe: its JSON result."""
    done = subprocess.run([f"{build}/bench/startup_probe", "1", "300", program], env=env,
                          capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise SystemExit(f"startup.py: startup_probe {program} exited {done.returncode}: "
                         f"{done.stderr.strip() or 'no message'}")
    return json.loads(done.stdout)


def main():
    build, out = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 21
    programs = {"Veltrano": f"{build}/src/ui/Veltrano", "bare": f"{build}/bench/bare_window"}
    samples = {name: {"startup_ms": [], "first_frame_ms": [], "peak_rss_kib": []} for name in programs}
    with VirtualDisplay(window_manager=False) as display:
        for _ in range(runs):  # alternate, so that drifts of the machine hit both
            for name, path in programs.items():
                result = probe(build, path, display.env)
                for key in samples[name]:
                    samples[name][key] += result[key]
    benchmarks = []
    for name, s in samples.items():
        benchmarks.append({"run_name": f"Startup/{name}", "aggregate_name": "median",
                           "real_time": statistics.median(s["startup_ms"]), "time_unit": "ms"})
        benchmarks.append({"run_name": f"FirstFrame/{name}", "aggregate_name": "median",
                           "real_time": statistics.median(s["first_frame_ms"]), "time_unit": "ms"})
        benchmarks.append({"run_name": f"PeakRSS/{name}", "aggregate_name": "median",
                           "real_time": statistics.median(s["peak_rss_kib"]), "time_unit": "ns"})
    with open(out, "w", encoding="utf-8") as f:
        json.dump({"benchmarks": benchmarks}, f, indent=1)
    for name, s in samples.items():
        print(f"{name}: start-up median {statistics.median(s['startup_ms']):.1f} ms, "
              f"first frame {statistics.median(s['first_frame_ms']):.1f} ms, "
              f"peak RSS median {statistics.median(s['peak_rss_kib'])} KiB over {runs} runs")


if __name__ == "__main__":
    main()
