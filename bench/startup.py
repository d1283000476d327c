#!/usr/bin/env python3
"""Start-up time and peak memory of corvessa against a bare Qt Widgets window.

Each run starts a program, which prints the CLOCK_MONOTONIC time at which its first window has been
shown and painted and then ends; the time is measured from just before the process was started,
and the peak resident memory is the process's own (ru_maxrss). Runs alternate between the two
programs after a warm-up; the medians and their ratio are printed, and the median of the ratios
of each corvessa run to the bare run right after it.

Where the probe's clock is not the benchmark's (a Windows program under wine), --until-exit takes the
time until the process has ended instead (the probe ends right after its first paint), and
--launcher puts a command before each program (the wine launcher).

Usage: startup.py CORVESSA_PROBE BARE_PROBE [--runs N] [--label TEXT] [--until-exit]
                  [--launcher COMMAND]
"""
import argparse
import os
import shlex
import statistics
import subprocess
import threading
import time


def run_once(program, launcher=(), until_exit=False):
    start = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    process = subprocess.Popen([*launcher, program], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
    watchdog = threading.Timer(30, process.kill)  # a program that never paints fails the run
    watchdog.start()
    output = process.stdout.read().decode()
    _, status, usage = os.wait4(process.pid, 0)
    end = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    watchdog.cancel()
    process.returncode = os.waitstatus_to_exitcode(status)
    painted = [line for line in output.splitlines() if line.startswith("painted ")]
    if process.returncode != 0 or not painted:
        raise SystemExit(f"{program} did not report its first paint (exit {process.returncode})")
    milliseconds = ((end if until_exit else int(painted[0].split()[1])) - start) / 1e6
    return milliseconds, usage.ru_maxrss / 1024.0  # ru_maxrss is in KiB on Linux


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("corvessa")
    parser.add_argument("bare")
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--label", default=os.environ.get("QT_QPA_PLATFORM", "xcb"))
    parser.add_argument("--until-exit", action="store_true")
    parser.add_argument("--launcher", type=shlex.split, default=[])
    args = parser.parse_args()

    def run(program):
        return run_once(program, args.launcher, args.until_exit)

    for _ in range(3):  # warm-up: caches, fontconfig
        run(args.corvessa)
        run(args.bare)
    results = {"corvessa": [], "bare": []}
    for _ in range(args.runs):
        results["corvessa"].append(run(args.corvessa))
        results["bare"].append(run(args.bare))

    medians = {name: (statistics.median(t for t, _ in runs), statistics.median(m for _, m in runs))
               for name, runs in results.items()}
    until = "the end of the process" if args.until_exit else "first paint"
    print(f"[{args.label}] {args.runs} runs each, interleaved, after a warm-up; time to {until}")
    for name in ("corvessa", "bare"):
        t, m = medians[name]
        print(f"  {name:9s} start-up {t:8.1f} ms   peak RSS {m:7.1f} MiB")
    time_ratio = medians["corvessa"][0] / medians["bare"][0]
    memory_ratio = medians["corvessa"][1] / medians["bare"][1]
    print(f"  ratio corvessa/bare: start-up {time_ratio:.3f}, peak memory {memory_ratio:.3f}")
    # Each corvessa run against the bare run right after it: a slow drift of the machine's speed
    # during the benchmark moves both runs of a pair alike.
    paired = sorted(c[0] / b[0] for c, b in zip(results["corvessa"], results["bare"]))
    quartiles = statistics.quantiles(paired, n=4)
    print(f"  paired start-up ratio: median {statistics.median(paired):.3f} "
          f"(middle half {quartiles[0]:.3f}-{quartiles[2]:.3f})")


if __name__ == "__main__":
    main()
