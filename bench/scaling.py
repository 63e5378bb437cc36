#!/usr/bin/env python3
"""Measures how the engine's cost grows.

    bench/scaling.py [ENGINE.so]

Each case runs in a fresh process, on a private copy of the engine linked as the external links it. It prints
the CPU time of the smaller and the ten times larger workload and their ratio, which should stay near 10.
"""
import ctypes, os, resource, subprocess, sys, tempfile
from pathlib import Path

from engine import BUILT, link

RATE, BLOCK = 44100, 512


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


def cpu(engine, script, seconds):
    """The least CPU time of three runs in fresh processes."""
    best = float("inf")
    with tempfile.NamedTemporaryFile("w", suffix=".mz") as file:
        file.write(script)
        file.flush()
        for _ in range(3):
            usage = resource.getrusage(resource.RUSAGE_CHILDREN)
            before = usage.ru_utime + usage.ru_stime
            subprocess.run([sys.executable, "-S", __file__, "--run", engine, file.name, str(seconds)], check=True,
                           stderr=subprocess.DEVNULL)
            usage = resource.getrusage(resource.RUSAGE_CHILDREN)
            best = min(best, usage.ru_utime + usage.ru_stime - before)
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
    print(f"{'workload':34} {'small':>8} {'x 10':>8} {'ratio':>6}")
    for name, make, small, seconds in (("sines", units, 50, 10), ("shreds", shreds, 100, 10),
                                       ("functions compiled", text, 1000, 0.02),
                                       ("else-if branches compiled", ladder, 10000, 0.02)):
        # What an engine with nothing to do costs in that time, the start of the process included.
        idle = cpu(engine, "1::day => now;", seconds)
        one = cpu(engine, make(small), seconds) - idle
        ten = cpu(engine, make(small * 10), seconds) - idle
        print(f"{name + f' ({small}, {small * 10})':34} {one:8.3f} {ten:8.3f} {ten / one:6.1f}")
    # The same instrument heard for 20 s and for 200 s: a tail in denormals would cost more than ten times.
    early = cpu(engine, released(20), 20) - cpu(engine, "1::day => now;", 20)
    late = cpu(engine, released(200), 200) - cpu(engine, "1::day => now;", 200)
    print(f"{'released clarinet (20 s, 200 s)':34} {early:8.3f} {late:8.3f} {late / early:6.1f}")


if __name__ == "__main__":
    if sys.argv[1:2] == ["--run"]:
        run(sys.argv[2], sys.argv[3], float(sys.argv[4]))
    else:
        main(sys.argv[1] if len(sys.argv) > 1 else str(BUILT))
