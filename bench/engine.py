"""What the bench scripts share: a private copy of the engine, linked as the external links it."""
import ctypes, os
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
