#!/usr/bin/env python3
"""Prints the benchmark comparisons as one table of ratios.

Usage: bench/report.py RESULT.json...

The files are Google Benchmark JSON output (--benchmark_out_format=json).
Each benchmark contributes its median over the repetitions, or the mean of its
runs when the file has no aggregates. A measurement that is not a Google
Benchmark program can take part by writing a file of the same shape:

    {"benchmarks": [{"run_name": "Startup/window", "aggregate_name": "median",
                     "real_time": 412.0, "time_unit": "ms"}]}

Each row of ROWS divides the value of one benchmark by that of another; to
add a comparison, add a row. A row whose benchmarks are missing shows "n/a".
A benchmark is named by its run_name, or as FILE:run_name (FILE the result
file's name without .json) where programs built from one source share names.
"""

import json
import os
import sys
from dataclasses import dataclass
from typing import Optional

TIME_UNITS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


@dataclass
class Row:
    label: str
    subject: str       # run_name of the benchmark being judged
    reference: Optional[str]  # run_name of the one it is compared with, or None
    at_most: Optional[float] = None  # aim for subject / reference
    field: str = "real_time"         # or a user counter, e.g. "ns_per_click"
    unit_ns: float = 1.0             # with no reference: the subject over this many ns


ROWS = [
    Row("pay text / snprintf %.15Lg, pays", "BM_PayText/0", "BM_Snprintf/0", at_most=0.2),
    Row("pay text / snprintf %.15Lg, random", "BM_PayText/1", "BM_Snprintf/1", at_most=0.2),
    Row("pay text / to_chars double, pays", "BM_PayText/0", "BM_ToChars/0", at_most=2.0),
    Row("pay text / to_chars double, random", "BM_PayText/1", "BM_ToChars/1", at_most=2.0),
    Row("TQueue / std::queue, 10^6 append+remove", "BM_TQueue", "BM_StdQueue", at_most=1.2),
    # The software extended type beside the hardware long double (extended_bench.cpp).
] + [
    Row(f"software / hardware extended, {label}", f"extended_soft_bench:{name}",
        f"extended_bench:{name}", at_most=3.0)
    for label, name in (("narrow", "Narrow"), ("Gehalt", "Gehalt"), ("pay text", "PayText"))
] + [
    # The window (window_bench).
    # (Start-up is judged by startup.py, which prints its own table.)
    # A click writes two fields (name and pay): its aim is against a bare
    # program that writes two; the one-field row is for information.
    Row("click + Edit1 repaint / bare two fields + repaint", "BM_ClickRepaint/iterations:200000",
        "BM_BareTwoFieldsRepaint/iterations:200000", at_most=1.2),
    Row("click + Edit1 repaint / bare setText + repaint", "BM_ClickRepaint/iterations:200000",
        "BM_BareSetTextRepaint/iterations:200000"),
    Row("queue + pay work of a click / 1 us", "BM_QueueAndPay/iterations:200000", None, at_most=1.0,
        unit_ns=1000.0),
] + [
    # Cost per click as the queue grows: each n against n = 1000 (flat is 1).
    Row(f"ns per click, n = {n} / n = 1000", f"BM_ClicksThroughQueue/{n}/iterations:1/manual_time",
        "BM_ClicksThroughQueue/1000/iterations:1/manual_time", at_most=1.2, field="ns_per_click")
    for n in (10_000, 100_000, 1_000_000)
]


def value(entry, field):
    v = float(entry[field])
    if field in ("real_time", "cpu_time"):
        v *= TIME_UNITS[entry.get("time_unit", "ns")]  # to nanoseconds
    return v


def load(paths):
    """run_name -> the entries that stand for it: its median, else its runs."""
    medians, runs = {}, {}
    for path in paths:
        program = os.path.splitext(os.path.basename(path))[0]
        with open(path, encoding="utf-8") as f:
            for entry in json.load(f).get("benchmarks", []):
                run_name = entry.get("run_name", entry.get("name"))
                for name in (run_name, f"{program}:{run_name}"):
                    if entry.get("aggregate_name") == "median":
                        medians[name] = [entry]
                    elif entry.get("run_type", "iteration") == "iteration":
                        runs.setdefault(name, []).append(entry)
    return {**runs, **medians}


def measure(entries, field):
    return sum(value(e, field) for e in entries) / len(entries)


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    results = load(argv[1:])
    table = [("comparison", "ratio", "aim", "holds")]
    for row in ROWS:
        aim = f"<= {row.at_most:g}" if row.at_most is not None else "-"
        try:
            below = measure(results[row.reference], row.field) if row.reference else row.unit_ns
            ratio = measure(results[row.subject], row.field) / below
        except (KeyError, ZeroDivisionError):
            table.append((row.label, "n/a", aim, "-"))
            continue
        holds = "-" if row.at_most is None else ("yes" if ratio <= row.at_most else "NO")
        table.append((row.label, f"{ratio:.3f}", aim, holds))
    widths = [max(len(r[i]) for r in table) for i in range(4)]
    for i, r in enumerate(table):
        print(f"{r[0]:<{widths[0]}}  {r[1]:>{widths[1]}}  {r[2]:<{widths[2]}}  {r[3]}")
        if i == 0:
            print("  ".join("-" * w for w in widths))
    growth = [(n, results.get(f"BM_ClicksThroughQueue/{n}/iterations:1/manual_time"))
              for n in (1_000, 10_000, 100_000, 1_000_000)]
    if any(entries for _, entries in growth):
        print("\nns per click, a queue of n sample workers shown and removed one by one:")
        for n, entries in growth:
            print(f"  n = {n:>9,}: " + (f"{measure(entries, 'ns_per_click'):.0f} ns" if entries else "n/a"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
