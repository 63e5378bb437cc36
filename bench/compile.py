#!/usr/bin/env python3
"""Measures what a compile costs, beside another build of the engine.

    bench/compile.py NEW.so [OLD.so]

Both engines are linked into one process as the external links them, and are timed in turns, so that the
machine's state weighs on both alike. For each it prints the least time over several rounds of a small compile
and of a refused one, of texts that nest 60 and 1000 levels deep, on the calling thread and on a thread with a
small stack, and of a `Machine.add` every sample with the slowest block of those. In a fresh process for each
engine it then prints what the first compiles lock under `mlockall` and the threads that the process holds
afterwards.
"""
import ctypes, os, statistics, subprocess, sys, tempfile, threading, time
from pathlib import Path

RATE, BLOCK = 44100, 64
ROOT = Path(__file__).resolve().parent.parent
SMALL = b"1 => int x;"
REFUSED = b"1 => ;"
NESTED = {levels: b"0 => int x; " + b"{" * levels + b"x++;" + b"}" * levels for levels in (60, 1000)}
ROUNDS, CALLS = 15, 200
SMALL_STACK = 256 << 10
KEEP_ALIVE = b"1::day => now;"


def link(engine, keep_alive=True):
    """Links a private copy, as the external does: through a memory file that stays open, and starts it."""
    fd = os.memfd_create("murvodylib")
    os.write(fd, Path(engine).read_bytes())
    lib = ctypes.CDLL(f"/proc/self/fd/{fd}")
    lib.parse_score.argtypes = [ctypes.c_char_p]
    # A sleeping shred keeps the machine running, as the external's does.
    if lib.murvomain(BLOCK, RATE) or keep_alive and lib.parse_score(KEEP_ALIVE):
        sys.exit(f"{engine} does not start")
    return lib


class Timed:
    """One engine's least times, in microseconds a call."""

    def __init__(self, engine):
        self.lib = link(engine)
        self.audio = (ctypes.c_float * (2 * BLOCK))()
        self.best = {}

    def note(self, name, seconds, calls):
        self.best[name] = min(self.best.get(name, float("inf")), seconds / calls * 1e6)

    def compiles(self, name, text):
        lib, refused, began = self.lib, 0, time.perf_counter()
        for _ in range(CALLS):
            refused += lib.parse_score(text)
        self.note(name, time.perf_counter() - began, CALLS)
        if refused != (CALLS if text == REFUSED else 0):
            sys.exit(f"{name}: {refused} of {CALLS} refused")
        # The compiled shreds run and end, so that the machine's queue never fills.
        lib.pull_cb2(self.audio, BLOCK)

    def on_small_stack(self, name, text):
        threading.stack_size(SMALL_STACK)
        thread = threading.Thread(target=self.compiles, args=(name, text))
        threading.stack_size(0)
        thread.start()
        thread.join()

    def adds(self, script):
        """`Machine.add` of a small file every sample: the time a sample and the slowest block."""
        if "add" not in self.best:
            self.lib.parse_score(f'while (true) {{ Machine.add("{script}"); 1::samp => now; }}'.encode())
            self.lib.pull_cb2(self.audio, BLOCK)
        blocks = []
        for _ in range(CALLS // 10):
            began = time.perf_counter()
            self.lib.pull_cb2(self.audio, BLOCK)
            blocks.append(time.perf_counter() - began)
        self.note("add", sum(blocks), len(blocks) * BLOCK)
        self.best["slowest block"] = min(self.best.get("slowest block", float("inf")), max(blocks) * 1e6)


def status(field):
    """A field of the process's status, in kilobytes or as a count."""
    for line in Path("/proc/self/status").read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1])
    return 0


def locked(engine):
    """Child: the memory that the first compiles lock under mlockall, and the threads that are left."""
    libc = ctypes.CDLL(None, use_errno=True)
    MCL_CURRENT, MCL_FUTURE = 1, 2
    if libc.mlockall(MCL_CURRENT | MCL_FUTURE) != 0:
        print("mlockall refused")
        os._exit(0)
    lib = link(engine, keep_alive=False)
    # A small thread of the process's own, so that its stack and memory are counted on neither side.
    threading.stack_size(SMALL_STACK)
    host = threading.Thread(target=lambda: (ready.set(), go.wait(), lib.parse_score(SMALL)))
    ready, go = threading.Event(), threading.Event()
    host.start()
    ready.wait()
    before = status("VmRSS")
    deep = b"1 => int x; " + b"{" * 499 + b"x++;" + b"}" * 499
    for text in (KEEP_ALIVE, SMALL, deep):
        lib.parse_score(text)
    here = status("VmRSS")
    go.set()
    host.join()
    time.sleep(0.1)  # for the system to take the ended thread away
    print(f"first compiles lock {(here - before) / 1024:.1f} MB on this thread, "
          f"{(status('VmRSS') - here) / 1024:.1f} MB more from a small stack; {status('Threads')} threads")
    os._exit(0)


def main(engines):
    timed = [Timed(engine) for engine in engines]
    with tempfile.NamedTemporaryFile("w", suffix=".mz") as script:
        script.write(SMALL.decode())
        script.flush()
        for _ in range(ROUNDS):
            for one in timed:
                one.compiles("small compile", SMALL)
                one.compiles("refused compile", REFUSED)
                one.on_small_stack("small compile, small stack", SMALL)
                for levels, text in NESTED.items():
                    one.compiles(f"{levels} levels", text)
                    one.on_small_stack(f"{levels} levels, small stack", text)
                one.adds(script.name)
    names = list(timed[0].best)
    print(f"{'µs (least of ' + str(ROUNDS) + ')':30}" + "".join(f"{Path(e).resolve().parents[2].name:>14}" for e in engines)
          + ("   ratio" if len(engines) == 2 else ""))
    for name in names:
        row = [one.best[name] for one in timed]
        print(f"{name:30}" + "".join(f"{value:14.1f}" for value in row)
              + (f"{row[0] / row[1]:8.2f}" if len(row) == 2 else ""))
    for engine in engines:
        out = subprocess.run([sys.executable, "-S", __file__, "--locked", engine], capture_output=True, text=True)
        print(f"{Path(engine).resolve().parents[2].name}: {out.stdout.strip()}")


if __name__ == "__main__":
    if sys.argv[1:2] == ["--locked"]:
        locked(sys.argv[2])
    else:
        # The engines' refusals go to standard error.
        os.dup2(os.open(os.devnull, os.O_WRONLY), 2)
        main(sys.argv[1:] or [str(ROOT / "build/murvo-dylibs/murvodylib.so")])
