#!/usr/bin/env python3
"""Runs the extended benchmarks once with the hardware type and once with the
software type and prints the time per item of each and their ratio."""
import json
import subprocess
import sys


def times(binary: str) -> dict[str, float]:
    out = subprocess.run([binary, "--benchmark_format=json"], check=True,
                         capture_output=True, text=True).stdout
    return {b["name"]: 1e9 / b["items_per_second"] for b in json.loads(out)["benchmarks"]}


def main() -> None:
    hardware, software = times(sys.argv[1]), times(sys.argv[2])
    print(f"{'benchmark':<10} {'hardware':>12} {'software':>12} {'ratio':>7}")
    for name, hw in hardware.items():
        sw = software[name]
        print(f"{name:<10} {hw:>9.1f} ns {sw:>9.1f} ns {sw / hw:>6.2f}x")


if __name__ == "__main__":
    main()
