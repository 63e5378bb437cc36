#!/usr/bin/env python3
"""Times Murvo beside Lua 5.4, LuaJIT and Csound on the same work, and checks that each gives the same result.

    bench/peers.py [ENGINE.so] [WORKLOAD ...]

Each workload in bench/peers/ is NAME.mz with either NAME.lua, which both Lua 5.4 and LuaJIT run, or NAME.orc,
which Csound runs at one sample for each control period, the timing that every Murvo script has, and at 64.
Each time is the least CPU time of three runs in fresh processes; Murvo's leaves out the start of the Python
that links the engine. A ratio is Murvo's time over the peer's, and counts only when both give the same result:
the number that the script sends, or the level of the last second of sound. A peer that is not installed is
named and left out; on Debian, `apt-get install --no-install-recommends lua5.4 luajit csound` installs them.
The status is 1 when any result differs.
"""
import ctypes, math, os, re, shutil, statistics, subprocess, sys, tempfile
from pathlib import Path

from engine import BUILT, ROOT, cpu_of, link

RATE, BLOCK, SECONDS, RUNS = 44100, 512, 10, 3
WORKLOADS = ROOT / "bench/peers"
LUAS = ("lua5.4", "luajit")
CONTROL_PERIODS = (1, 64)
# A number passes from a script as a 32-bit float. The levels of the same oscillators agree to 0.1 %; Csound's
# low-pass is a Butterworth one and Murvo's LPF a resonant one, which makes the voices 1 % louder.
NUMBER_TOLERANCE, LEVEL_TOLERANCE = 1e-6, 0.02


def level(samples):
    """The root mean square of a sequence of samples."""
    return math.sqrt(sum(x * x for x in samples) / len(samples))


def play(engine, script):
    """Child: runs a script for SECONDS of sound, or until it sends a number, and prints that number or the
    level of the last second of the left channel."""
    lib = link(engine)
    audio, numbers = (ctypes.c_float * (2 * BLOCK))(), (ctypes.c_float * 1000)()
    # A sleeping shred keeps the machine running, as the external's does.
    if lib.murvomain(BLOCK, RATE) or lib.parse_score(b"1::day => now;") or lib.parse_score(script.read_bytes()):
        os._exit(1)
    blocks, last_second = SECONDS * RATE // BLOCK + 2, []
    for block in range(blocks):
        ctypes.memset(audio, 0, ctypes.sizeof(audio))
        lib.pull_cb2(audio, BLOCK)
        if lib.check_vals(numbers):
            print(numbers[0], flush=True)
            os._exit(0)
        if block >= blocks - RATE // BLOCK:
            last_second += audio[0::2]
    print(level(last_second), flush=True)
    os._exit(0)


def timed(command):
    """The least CPU time of RUNS runs, and what the last one printed."""
    runs = [cpu_of(command, capture_output=True, text=True, errors="replace") for _ in range(RUNS)]
    return min(seconds for seconds, _ in runs), runs[-1][1]


def csound(orchestra, control_period, folder):
    """Csound's CPU time for SECONDS of the orchestra, and the level of its last second of the left channel."""
    header = f"sr = {RATE}\nksmps = {control_period}\nnchnls = 2\n0dbfs = 1\ngiseconds = {SECONDS}\n"
    orc, sco, raw = (Path(folder) / name for name in ("peer.orc", "peer.sco", "peer.raw"))
    orc.write_text(header + orchestra.read_text())
    sco.write_text(f"f 0 {SECONDS}\n")
    seconds, _ = timed(["csound", "-d", "-m0", "-h", "-f", "-o", raw, orc, sco])
    left = memoryview(raw.read_bytes()).cast("f")[-2 * RATE::2]
    return seconds, level(left)


def peers(name, installed):
    """Each installed peer's name, time and result for the workload, and the tolerance of its result."""
    if (WORKLOADS / f"{name}.lua").exists():
        for lua in installed & set(LUAS):
            seconds, printed = timed([lua, WORKLOADS / f"{name}.lua"])
            yield lua, seconds, float(printed), NUMBER_TOLERANCE
    elif "csound" in installed:
        with tempfile.TemporaryDirectory() as folder:
            for period in CONTROL_PERIODS:
                seconds, result = csound(WORKLOADS / f"{name}.orc", period, folder)
                yield f"csound ksmps={period}", seconds, result, LEVEL_TOLERANCE


def version(peer):
    """The peer's name and version, as it gives them."""
    out = subprocess.run([peer, "--version" if peer == "csound" else "-v"], capture_output=True, text=True)
    found = re.search(r"LuaJIT \S+|Lua \S+|Csound version \S+", out.stdout + out.stderr)
    return found.group(0) if found else peer


def main(engine, names):
    installed = {peer for peer in LUAS + ("csound",) if shutil.which(peer)}
    missing = sorted(set(LUAS + ("csound",)) - installed)
    if installed:
        print(f"peers: {', '.join(version(peer) for peer in sorted(installed))}")
    if missing:
        print(f"not installed, so left out: {', '.join(missing)}")
    own = [sys.executable, "-S", __file__, "--play", str(Path(engine).resolve())]
    python_start, _ = timed([sys.executable, "-S", __file__, "--nothing"])
    print(f"{'workload':9}{'Murvo s':>9}{'result':>12}  {'peer':16}{'s':>7}{'Murvo / peer':>14}")
    ratios, agreed = {}, True
    for name in names:
        seconds, printed = timed(own + [str(WORKLOADS / f"{name}.mz")])
        seconds, result = seconds - python_start, float(printed)
        first = f"{name:9}{seconds:9.3f}{result:12.6g}"
        for peer, peer_seconds, expected, tolerance in sorted(peers(name, installed)):
            same = math.isclose(result, expected, rel_tol=tolerance)
            agreed &= same
            verdict = "" if same else f"  DIFFERS: {peer} gives {expected:g}"
            print(f"{first:30}  {peer:16}{peer_seconds:7.3f}{seconds / peer_seconds:14.2f}{verdict}", flush=True)
            first = ""
            ratios.setdefault(peer, []).append(seconds / peer_seconds)
        if first:
            print(first, flush=True)
    if agreed:
        for lua in LUAS:
            if lua in ratios:
                mean = math.exp(statistics.fmean(map(math.log, ratios[lua])))
                print(f"geometric mean of {len(ratios[lua])} workloads: {mean:.2f} x {lua}")
    return 0 if agreed else 1


if __name__ == "__main__":
    if sys.argv[1:2] == ["--play"]:
        play(sys.argv[2], Path(sys.argv[3]))
    elif sys.argv[1:2] != ["--nothing"]:
        arguments = sys.argv[1:]
        engine = arguments.pop(0) if arguments and arguments[0].endswith(".so") else str(BUILT)
        sys.exit(main(engine, arguments or ["loop", "calls", "arrays", "objects", "shreds", "sines", "voices"]))
