#!/usr/bin/env python3
"""Measures what a compile costs, beside another build of the engine.

    bench/compile.py NEW.so [OLD.so]

First, in a fresh process for each engine and each shape of nesting, it prints how many levels of that shape
fit a compile's share of its caller's stack: one level more is cut short there and compiled again on the
compiler's thread, which the process then holds. It prints too how much of that thread's stack the deepest text
of the shape that the parser accepts takes.

Then both engines are linked into one process as the external links them, and are timed in turns, so that the
machine's state weighs on both alike. For each it prints the least time over several rounds of a small compile
and of a refused one, of texts that nest 60 and 1000 levels deep, on the calling thread and on a thread with a
small stack, of blocks as deep as the share holds and one level deeper, and what that level more costs, and of
a `Machine.add` every sample with the slowest block of those. In a fresh process for each engine it then prints
what the first compiles lock under `mlockall` and the threads that the process holds afterwards.
"""
import ctypes, os, subprocess, sys, tempfile, threading, time
from pathlib import Path

from engine import BUILT, link as link_copy

RATE, BLOCK = 44100, 64
SMALL = b"1 => int x;"
REFUSED = b"1 => ;"
NESTED = {levels: b"0 => int x; " + b"{" * levels + b"x++;" + b"}" * levels for levels in (60, 1000)}
ROUNDS, CALLS = 15, 200
SMALL_STACK = 256 << 10
KEEP_ALIVE = b"1::day => now;"
# The parser's deepest nesting.
MOST_LEVELS = 1000
# Every way of opening a level of nesting, and operands that pass through every class of binary operator on
# the way, which nest without opening levels. A level opens at each "`"; "@" stands for the repetition's number.
HEAD = "int x, a[1]; fun int f(int n) { return n; } "
SHAPES = [("`{", "", "}"), ("`if(x){", "", "}"), ("`for(;x;)", "", ""), ("`do ", ";", "while(x);"),
          ("`class N@{", "", "}"), ("`(", "1", ")"), ("1+`(", "1", ")"), ("f`(", "1", ")"), ("a`[", "0", "]"),
          ("`[", "1", "]"), ("`#(", "1", ",1).re"), ("`<<<", "1", " >>>"), ("x`?x:", "x", ""), ("`- ", "1", ""),
          ("`!", "1", ""), ("`(int v@`[", "1", "]).size()"), ("`(`new int`[", "1", "]).size()"),
          ("", "int grid", "`[1]"), ("1||1&&1|1^1&1==1<1<<1+1*`(", "1", ")"),
          ("x`?1||1&&1|1^1&1==1<1<<1+1*`(", "1", "):x"), ("1||1&&1|1^1&1==1<1<<1+1*f`(", "1", ")"),
          ("1||1&&1|1^1&1==1<1<<1+1*a`[", "0", "]"), ("1||1&&1|1^1&1==1<1<<1+1*`-`(", "1", ")")]
BLOCKS = SHAPES[0]


def levels_of(shape):
    """The levels that one repetition of the shape opens."""
    return sum(piece.count("`") for piece in shape)


def nested(shape, repetitions):
    """The text of a shape repeated so often around its core."""
    opening, core, closing = (piece.replace("`", "") for piece in shape)
    return (HEAD + "".join(opening.replace("@", str(i)) for i in range(repetitions)) + core
            + "".join(closing.replace("@", str(i)) for i in range(repetitions)) + ";").encode()


def shown(shape):
    """One repetition of the shape, with "…" for the next."""
    opening, core, closing = (piece.replace("`", "").replace("@", "0") for piece in shape)
    return f"{opening}…{closing}" if opening else f"{core}{closing}…"


def link(engine, keep_alive=True):
    """Links a private copy and starts it."""
    lib = link_copy(engine)
    # A sleeping shred keeps the machine running, as the external's does.
    if lib.murvomain(BLOCK, RATE) or keep_alive and lib.parse_score(KEEP_ALIVE):
        sys.exit(f"{engine} does not start")
    return lib


class Timed:
    """One engine's least times, in microseconds a call."""

    def __init__(self, engine, share_levels):
        self.lib = link(engine)
        self.audio = (ctypes.c_float * (2 * BLOCK))()
        self.best = {}
        self.at_share = nested(BLOCKS, share_levels)
        self.past_share = nested(BLOCKS, share_levels + 1)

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
    for text in (KEEP_ALIVE, SMALL, NESTED[MOST_LEVELS]):
        lib.parse_score(text)
    here = status("VmRSS")
    go.set()
    host.join()
    time.sleep(0.1)  # for the system to take the ended thread away
    print(f"first compiles lock {(here - before) / 1024:.1f} MB on this thread, "
          f"{(status('VmRSS') - here) / 1024:.1f} MB more from a small stack; {status('Threads')} threads")
    os._exit(0)


def threads():
    return set(os.listdir("/proc/self/task"))


def stack_taken_kb(thread):
    """The memory that the thread's stack has been given, which is as much as its work has ever used. Once the
    thread waits in a system call, that tells its stack pointer; the mapping that holds it is its stack."""
    while (call := Path(f"/proc/self/task/{thread}/syscall").read_text().split()) == ["running"]:
        time.sleep(0.001)
    pointer = int(call[-2], 16)
    holds = False
    for line in Path("/proc/self/smaps").read_text().splitlines():
        field = line.split()
        if "-" in field[0] and not field[0].endswith(":"):
            low, high = (int(end, 16) for end in field[0].split("-"))
            holds = low <= pointer < high
        elif holds and field[0] == "Rss:":
            return int(field[1])
    sys.exit("the compiler's thread has no stack")


def share(engine, index):
    """Child: the levels of a shape that fit the share, and what the deepest takes on the compiler's thread."""
    shape = SHAPES[index]
    lib = link(engine, keep_alive=False)
    before = threads()
    deepest = MOST_LEVELS // levels_of(shape)
    for repetitions in range(1, deepest + 1):
        if lib.parse_score(nested(shape, repetitions)):
            sys.exit(f"{shown(shape)} is refused at {repetitions}")
        if threads() != before:
            break
    else:
        print(deepest * levels_of(shape), 0)
        return
    [compiler] = threads() - before
    if lib.parse_score(nested(shape, deepest)):
        sys.exit(f"{shown(shape)} is refused at {deepest}")
    print((repetitions - 1) * levels_of(shape), stack_taken_kb(compiler))


def shares(engine):
    """For each shape, the levels that fit the share and the kilobytes that the deepest takes."""
    def run(index):
        out = subprocess.run([sys.executable, "-S", __file__, "--share", engine, str(index)],
                             capture_output=True, text=True)
        if out.returncode:
            # This process's standard error is closed to the engines' refusals.
            print(out.stderr.splitlines()[-1])
            sys.exit(1)
        return tuple(map(int, out.stdout.split()))
    return [run(index) for index in range(len(SHAPES))]


def name(engine):
    return Path(engine).resolve().parents[2].name


def main(engines):
    found = [shares(engine) for engine in engines]
    print(f"{'levels in the share':34}" + "".join(f"{name(e):>10}" for e in engines)
          + "   MB of the compiler's stack that the deepest takes")
    for index, shape in enumerate(SHAPES):
        print(f"{shown(shape):34}" + "".join(f"{levels[index][0]:10}" for levels in found)
              + "".join(f"{levels[index][1] / 1024:10.1f}" if levels[index][1] else f"{'in the share':>14}"
                        for levels in found))
    for engine, levels in zip(engines, found):
        kb, index = max((each[1], index) for index, each in enumerate(levels))
        print(f"{name(engine)}: the deepest text takes {kb / 1024:.1f} MB of the compiler's stack: "
              f"{shown(SHAPES[index])}")
    print()
    timed = [Timed(engine, levels[0][0]) for engine, levels in zip(engines, found)]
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
                one.compiles("blocks as deep as the share", one.at_share)
                one.compiles("one level deeper", one.past_share)
                one.adds(script.name)
    print("blocks as deep as the share: " + ", ".join(f"{name(e)} {levels[0][0]}" for e, levels in zip(engines, found)))
    print(f"{'µs (least of ' + str(ROUNDS) + ')':30}" + "".join(f"{name(e):>14}" for e in engines)
          + ("   ratio" if len(engines) == 2 else ""))

    def show(row_name, row):
        print(f"{row_name:30}" + "".join(f"{value:14.1f}" for value in row)
              + (f"{row[0] / row[1]:8.2f}" if len(row) == 2 else ""))

    for row_name in timed[0].best:
        show(row_name, [one.best[row_name] for one in timed])
        if row_name == "one level deeper":
            show("what the level more costs",
                 [one.best[row_name] - one.best["blocks as deep as the share"] for one in timed])
    for engine in engines:
        out = subprocess.run([sys.executable, "-S", __file__, "--locked", engine], capture_output=True, text=True)
        print(f"{name(engine)}: {out.stdout.strip()}")


if __name__ == "__main__":
    if sys.argv[1:2] == ["--locked"]:
        locked(sys.argv[2])
    elif sys.argv[1:2] == ["--share"]:
        share(sys.argv[2], int(sys.argv[3]))
    else:
        # The engines' refusals go to standard error.
        os.dup2(os.open(os.devnull, os.O_WRONLY), 2)
        main(sys.argv[1:] or [str(BUILT)])
