#!/usr/bin/env python3
"""Measures how the engine's cost grows.

    bench/scaling.py [ENGINE.so]

Each case runs in a fresh process, on a private copy of the engine linked as the external links it. It prints
the least CPU time of the smaller and the ten times larger workload over five rounds, less that of an engine
with nothing to do, and their ratio.
"""
import ctypes, os, subprocess, sys, tempfile
from pathlib import Path

from engine import BUILT, cpu_of, link

RATE, BLOCK, ROUNDS = 44100, 512, 5


def run(engine, path, seconds):
    """Child: compiles a script file and pulls that many seconds of audio."""
    script = Path(path).read_text()
    lib = link(engine)
    audio = (ctypes.c_float * (2 * BLOCK))()
    lib.murvomain(BLOCK, RATE)
    if lib.parse_score(b"9999.0::second => now;") or lib.parse_score(script.encode()):
        os._exit(1)
    for _ in range(int(seconds * RATE / BLOCK) + 1):
        lib.pull_cb2(audio, BLOCK)
    os._exit(0)


def least_cpu(engine, cases):
    """The least CPU time of each (script, seconds) case over ROUNDS runs in fresh processes. Each round runs
    every case in turn, so that a change in what else the machine runs weighs on all of them alike."""
    with tempfile.TemporaryDirectory() as folder:
        paths = [Path(folder) / f"{index}.mz" for index in range(len(cases))]
        for path, (script, _) in zip(paths, cases):
            path.write_text(script)
        best = [float("inf")] * len(cases)
        for _ in range(ROUNDS):
            for index, (path, (_, seconds)) in enumerate(zip(paths, cases)):
                used, _ = cpu_of([sys.executable, "-S", __file__, "--run", engine, path, str(seconds)],
                                 stderr=subprocess.DEVNULL)
                best[index] = min(best[index], used)
    return best


def units(n):
    return f"SinOsc s[{n}]; for (0 => int i; i < {n}; i++) {{ 0.001 => s[i].gain; s[i] => dac; }} 1::day => now;"


def shreds(n):
    return (f"fun void tick(int period) {{ while (true) period::samp => now; }}"
            f" for (0 => int i; i < {n}; i++) spork ~ tick(50 + i % 100); 1::day => now;")


def text(n):
    lines = [f"fun int f{i}(int x) {{ if (x > {i}) return x * {i} + 1; else return f{i}(x + 1); }}" for i in range(n)]
    return "\n".join(lines) + "\n1::day => now;"


def ladder(n):
    """An `else if` ladder, each branch a block inside the one before it."""
    branches = " else ".join(f"if (x == {i}) x++;" for i in range(n))
    return f"0 => int x; {branches}\n1::day => now;"


def released(seconds):
    """A note that ends at once, then a long silence: the cost must not grow once the tail has died."""
    return ("Clarinet c => NRev r => dac; 220 => c.freq; c.noteOn(0.8); 200::ms => now; c.noteOff(0.5);"
            f" {seconds}::second => now;")


def main(engine):
    print(f"{'workload':42} {'small':>8} {'x 10':>8} {'ratio':>6}")
    # What an engine with nothing to do costs in the same time, the start of the process included, is taken
    # off both.
    idle = "1::day => now;"
    for name, make, small, seconds in (("sines", units, 50, 10), ("shreds", shreds, 100, 10),
                                       ("functions compiled", text, 1000, 0.02),
                                       ("else-if branches compiled", ladder, 10000, 0.02)):
        nothing, one, ten = least_cpu(engine, [(idle, seconds), (make(small), seconds),
                                               (make(small * 10), seconds)])
        one, ten = one - nothing, ten - nothing
        print(f"{name + f' ({small}, {small * 10})':42} {one:8.3f} {ten:8.3f} {ten / one:6.1f}")
    # The same instrument heard for 20 s and for 200 s: a tail in denormals would cost more than ten times.
    early_idle, early, late_idle, late = least_cpu(engine, [(idle, 20), (released(20), 20), (idle, 200),
                                                            (released(200), 200)])
    early, late = early - early_idle, late - late_idle
    print(f"{'released clarinet (20 s, 200 s)':42} {early:8.3f} {late:8.3f} {late / early:6.1f}")


if __name__ == "__main__":
    if sys.argv[1:2] == ["--run"]:
        run(sys.argv[2], sys.argv[3], float(sys.argv[4]))
    else:
        main(sys.argv[1] if len(sys.argv) > 1 else str(BUILT))
