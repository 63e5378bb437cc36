#!/usr/bin/env python3
"""Times Murvo beside Lua 5.4, LuaJIT and Csound on the same work, and checks that each gives the same result.

    bench/peers.py [ENGINE.so] [WORKLOAD ...]

Each workload in bench/peers/ is NAME.mz with either NAME.lua, which both Lua 5.4 and LuaJIT run, or NAME.orc,
which Csound runs at one sample for each control period, the timing that every Murvo script has, and at 64.
Each time is the least CPU time of three runs in fresh processes; Murvo's leaves out the start of the Python
that links the engine. A ratio is Murvo's time over the peer's, and counts only when both give the same result:
the number that the script sends, or the sound of the last second, which must have the same level and the same
spectral peaks. Each line that differs says what. A peer that is not installed is named and left out; on Debian,
`apt-get install --no-install-recommends lua5.4 luajit csound` installs them. The status is 1 when any result
differs.
"""
import cmath, ctypes, math, os, re, shutil, statistics, subprocess, sys, tempfile
from array import array
from pathlib import Path

from engine import BUILT, ROOT, cpu_of, link

RATE, BLOCK, SECONDS, RUNS = 44100, 512, 10, 3
WORKLOADS = ROOT / "bench/peers"
LUAS = ("lua5.4", "luajit")
CONTROL_PERIODS = (1, 64)
# A number passes from a script as a 32-bit float. The levels of the same oscillators agree to 0.1 %; Csound's
# low-pass is a Butterworth one and Murvo's LPF a resonant one, which makes the voices 1 % louder.
NUMBER_TOLERANCE, LEVEL_TOLERANCE = 1e-6, 0.02
# The spectrum is that of the last 32768 samples, in bins of 1.35 Hz. Each peak of either sound within 30 dB of
# its strongest must be as loud in the other, to 6 dB. A Hann window passes a sine one bin away from its centre
# 6 dB softer, so a sine moved by about a bin is refused; the voices, whose filters differ, agree to 3 dB.
SPECTRUM_SIZE, PEAK_RANGE_DB, PEAK_TOLERANCE_DB = 1 << 15, 30, 6


def level(samples):
    """The root mean square of a sequence of samples."""
    return math.sqrt(sum(x * x for x in samples) / len(samples))


def fft(values):
    """The discrete Fourier transform of a sequence whose length is a power of two, by halves in place."""
    n, bits = len(values), len(values).bit_length() - 1
    out = [0j] * n
    for i, value in enumerate(values):
        out[int(f"{i:0{bits}b}"[::-1], 2)] = value
    size = 2
    while size <= n:
        half = size // 2
        turns = [cmath.exp(-2j * math.pi * k / size) for k in range(half)]
        for start in range(0, n, size):
            for k, turn in enumerate(turns):
                even, odd = out[start + k], out[start + k + half] * turn
                out[start + k], out[start + k + half] = even + odd, even - odd
        size *= 2
    return out


class Sound:
    """The level of a last second of sound, and the magnitudes of its spectrum under a Hann window."""

    def __init__(self, samples):
        self.level = level(samples)
        last = samples[-SPECTRUM_SIZE:]
        window = (0.5 - 0.5 * math.cos(2 * math.pi * i / SPECTRUM_SIZE) for i in range(SPECTRUM_SIZE))
        self.magnitudes = [abs(z) for z in fft([x * w for x, w in zip(last, window)])[: SPECTRUM_SIZE // 2]]

    def __format__(self, spec):
        return format(self.level, spec)

    def peaks(self):
        """The bins that are louder than both neighbours and within PEAK_RANGE_DB of the loudest."""
        m = self.magnitudes
        floor = max(m) * 10 ** (-PEAK_RANGE_DB / 20)
        return [k for k in range(1, len(m) - 1) if m[k] >= floor and m[k - 1] < m[k] >= m[k + 1]]

    def softer_at(self, other):
        """The decibels by which the other sound is softest at one of this one's peaks, and that bin."""
        return max(((20 * math.log10(self.magnitudes[k] / max(other.magnitudes[k], 1e-30)), k) for k in self.peaks()),
                   default=(0, 0))


def hertz(k):
    """The frequency of bin k."""
    return k * RATE / SPECTRUM_SIZE


def difference(own, peer):
    """What differs in the peer's result from Murvo's, or nothing."""
    if isinstance(own, float) or isinstance(peer, float):
        numbers = isinstance(own, float) and isinstance(peer, float)
        return "" if numbers and math.isclose(own, peer, rel_tol=NUMBER_TOLERANCE) else f"gives {peer:g}"
    if not math.isclose(own.level, peer.level, rel_tol=LEVEL_TOLERANCE):
        return f"gives a level of {peer.level:g}"
    softer, k = peer.softer_at(own)
    if softer > PEAK_TOLERANCE_DB:
        return f"has a peak at {hertz(k):.1f} Hz where Murvo's sound is {softer:.0f} dB softer"
    softer, k = own.softer_at(peer)
    if softer > PEAK_TOLERANCE_DB:
        return f"is {softer:.0f} dB softer at {hertz(k):.1f} Hz, where Murvo's sound has a peak"
    return ""


def play(engine, script, sound):
    """Child: runs a script for SECONDS of sound, or until it sends a number, and prints that number or writes
    the last second of the left channel to the sound file, as 32-bit floats."""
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
    sound.write_bytes(array("f", last_second).tobytes())
    os._exit(0)


def timed(command):
    """The least CPU time of RUNS runs, and what the last one printed."""
    runs = [cpu_of(command, capture_output=True, text=True, errors="replace") for _ in range(RUNS)]
    return min(seconds for seconds, _ in runs), runs[-1][1]


def csound(orchestra, control_period, folder):
    """Csound's CPU time for SECONDS of the orchestra, and the sound of its last second of the left channel."""
    header = f"sr = {RATE}\nksmps = {control_period}\nnchnls = 2\n0dbfs = 1\ngiseconds = {SECONDS}\n"
    orc, sco, raw = (Path(folder) / name for name in ("peer.orc", "peer.sco", "peer.raw"))
    orc.write_text(header + orchestra.read_text())
    sco.write_text(f"f 0 {SECONDS}\n")
    seconds, _ = timed(["csound", "-d", "-m0", "-h", "-f", "-o", raw, orc, sco])
    left = memoryview(raw.read_bytes()).cast("f")[-2 * RATE::2]
    return seconds, Sound(left.tolist())


def peers(name, installed):
    """Each installed peer's name, time and result for the workload."""
    if (WORKLOADS / f"{name}.lua").exists():
        for lua in installed & set(LUAS):
            seconds, printed = timed([lua, WORKLOADS / f"{name}.lua"])
            yield lua, seconds, float(printed)
    elif "csound" in installed:
        with tempfile.TemporaryDirectory() as folder:
            for period in CONTROL_PERIODS:
                seconds, result = csound(WORKLOADS / f"{name}.orc", period, folder)
                yield f"csound ksmps={period}", seconds, result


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
        with tempfile.TemporaryDirectory() as folder:
            sound = Path(folder) / "murvo.raw"
            seconds, printed = timed(own + [str(WORKLOADS / f"{name}.mz"), str(sound)])
            result = float(printed) if printed.strip() else Sound(array("f", sound.read_bytes()).tolist())
        seconds -= python_start
        first = f"{name:9}{seconds:9.3f}{result:12.6g}"
        for peer, peer_seconds, expected in sorted(peers(name, installed), key=lambda found: found[0]):
            differs = difference(result, expected)
            agreed &= not differs
            verdict = f"  DIFFERS: {peer} {differs}" if differs else ""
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
        play(sys.argv[2], Path(sys.argv[3]), Path(sys.argv[4]))
    elif sys.argv[1:2] != ["--nothing"]:
        arguments = sys.argv[1:]
        engine = arguments.pop(0) if arguments and arguments[0].endswith(".so") else str(BUILT)
        sys.exit(main(engine, arguments or ["loop", "calls", "arrays", "objects", "shreds", "sines", "voices"]))
