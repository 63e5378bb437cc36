"""What the bench scripts share: a private copy of the engine, linked as the external links it, and the CPU
time of a program that they run."""
import ctypes, os, resource, subprocess
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BUILT = ROOT / "build/murvo-dylibs/murvodylib.so"


def link(engine):
    """Links a private copy of the engine through a memory file that stays open, as the external does, so that
    each copy has statics of its own."""
    fd = os.memfd_create("murvodylib")
    os.write(fd, Path(engine).read_bytes())
    lib = ctypes.CDLL(f"/proc/self/fd/{fd}")
    lib.parse_score.argtypes = [ctypes.c_char_p]
    return lib


def cpu_of(command, **options):
    """Runs a program to its end, and returns the CPU time that it took, in seconds, and what it printed."""

    def children():
        usage = resource.getrusage(resource.RUSAGE_CHILDREN)
        return usage.ru_utime + usage.ru_stime

    before = children()
    done = subprocess.run(command, check=True, **options)
    return children() - before, done.stdout
