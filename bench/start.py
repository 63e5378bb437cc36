#!/usr/bin/env python3
"""Measures what each start of signal processing costs: a fresh copy of the engine, linked and started.

    bench/start.py [ENGINE.so]

In each of several fresh processes it links a copy of the engine as the external links it and starts it, then
does the same with a second copy beside the first. It prints, for the first copy
in a process and for a further one, the CPU time that each step takes, least over the processes, and the memory
that the process holds more after it.
"""
import os, subprocess, sys, time

from engine import BUILT, link

RATE, BLOCK, PROCESSES = 44100, 512, 7
STEPS = ("linking", "murvomain")


def resident_kb():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") // 1024


def measured(step):
    """Does a step and prints the milliseconds of CPU time and the kilobytes that it takes."""
    began, before_kb = time.process_time(), resident_kb()
    result = step()
    print((time.process_time() - began) * 1000, resident_kb() - before_kb, end=" ")
    return result


def start(engine):
    """Child: links and starts two copies, one after the other."""
    for _ in range(2):
        lib = measured(lambda: link(engine))
        measured(lambda: lib.murvomain(BLOCK, RATE))
    print(flush=True)
    os._exit(0)


def main(engine):
    runs = []
    for _ in range(PROCESSES):
        out = subprocess.run([sys.executable, "-S", __file__, "--start", engine], check=True, capture_output=True,
                             text=True).stdout.split()
        runs.append([(float(ms), int(kb)) for ms, kb in zip(out[0::2], out[1::2])])
    print(f"{'least of ' + str(PROCESSES) + ' processes':24}{'ms':>8}{'MB':>8}")
    for copy, which in enumerate(("first copy", "further copy")):
        for index, step in enumerate(STEPS):
            column = [run[copy * len(STEPS) + index] for run in runs]
            print(f"{which + ': ' + step:24}{min(ms for ms, _ in column):8.1f}"
                  f"{min(kb for _, kb in column) / 1024:8.1f}")


if __name__ == "__main__":
    if sys.argv[1:2] == ["--start"]:
        start(sys.argv[2])
    else:
        main(sys.argv[1] if len(sys.argv) > 1 else str(BUILT))
