#!/usr/bin/env python3
"""Measures what a script meets when it opens MIDI ports on JACK, where the audio thread is the server's own.

    bench/midi.py [MURVO-HOST]

It starts JACK servers of its own with the dummy driver, at 256 frames of 44.1 kHz and at 1024 of 48 kHz, and
on each two other MIDI programs, whose ports are port 0 of `MidiIn` and of `MidiOut`. On each server it plays
a script in murvo-host several times, each time in a fresh process. The script prints a line before and after
each open; the time between their arrivals here is how long the open held the audio thread, and so the sound.
Last, it prints how far apart two lines with nothing between them came at most, which bounds the error of that.

For servers with real-time scheduling (as jackd starts by default) and without, it prints the first open of
each kind, with `MidiIn` first and with `MidiOut` first. Then the time that `dsp off` and `dsp on` take, which
leave the engine for a fresh one: after an engine that opened both kinds, after one that opened none, and after
one that opened both while the server stood still (stopped by SIGSTOP until the restart is done).

For servers started with `--sync`, it prints how long each of several tries to open a port takes, 100 ms
apart, and then how long the script's next 500 ms of sound take.

Each figure is the least and the most over the rounds, in milliseconds. It needs jackd and its example clients
(Debian's jackd2). While it runs, no JACK test of the project runs: it takes their turn (tests/support), as a
process that opens a client while a server starts or ends can crash, and clients of the same name get in each
other's way on different servers. It ends every server and program that it started, even when interrupted.
"""
import fcntl, os, shutil, signal, subprocess, sys, tempfile, threading, time
from contextlib import ExitStack, contextmanager
from pathlib import Path

from engine import ROOT

HOST = ROOT / "build/murvo-host"
ROUNDS = 5
SYNC_ROUNDS = 3
SETTINGS = ((44100, 256), (48000, 1024))
UID = os.getuid()
SERVER = f"murvo-bench-{UID}"
# The server listens on this socket once its shared memory is made; no client may open before then.
SOCKET = Path(f"/dev/shm/jack_{SERVER}_{UID}_0")
TURN = Path(f"/tmp/murvo-test-{UID}.lock")
ENVIRONMENT = dict(os.environ, JACK_DEFAULT_SERVER=SERVER, JACK_NO_START_SERVER="1")
PATIENCE = 60  # seconds for anything awaited
# The other MIDI programs, and their ports.
KEYS, SYNTH = "bench keys", "bench synth"
KEYS_PORT, SYNTH_PORT = f"{KEYS}:out", f"{SYNTH}:input"
SCHED_FIFO, SCHED_RR = 1, 2

# jackd's options before the driver: with real-time scheduling, as it starts by default, and without.
ORDINARY = (["--realtime"], ["--no-realtime"])
SYNCHRONOUS = (["--realtime", "--sync"], ["--realtime", "--sync", "--timeout", "5000"], ["--no-realtime", "--sync"])

OPENS = """
SinOsc s => dac; 0.1 => s.gain; MidiIn in; MidiOut out;
1::samp => now;
<<< "nothing", "" >>>;
<<< "between", "" >>>;
{}
1::day => now;
"""
NAMES = {"MidiIn": "in", "MidiOut": "out"}
ORDERS = (("MidiIn", "MidiOut"), ("MidiOut", "MidiIn"))
TRIES = ("MidiIn", "MidiIn", "MidiIn", "MidiOut")
SYNC = ("SinOsc s => dac; 0.1 => s.gain; MidiIn in; MidiOut out;\n1::samp => now;\n"
        + "".join(f'<<< "try {kind}", "" >>>; {NAMES[kind]}.open(0); <<< "tried", {NAMES[kind]}.good() >>>;'
                  " 100::ms => now;\n" for kind in TRIES)
        + '<<< "sound", "" >>>; 500::ms => now; <<< "sounded", "" >>>;\n1::day => now;\n')
RESTART = "dsp off\ndsp on\nversion\n"
VERSION = "murvo~, v."
SCHEDULING = "scheduling of the server's threads"


def opens_script(order):
    return OPENS.format(" ".join(f'<<< "open {kind}", "" >>>; {NAMES[kind]}.open(0); '
                                 f'<<< "opened", {NAMES[kind]}.good() >>>;' for kind in order))


class Interrupts:
    """An interrupt ends the script, but waits while a program is being started or ended, so that none is
    left behind. SIGTERM and SIGHUP are taken as SIGINT."""
    held = 0
    pending = False

    @classmethod
    def take(cls, number, frame):
        if not cls.held:
            raise KeyboardInterrupt
        cls.pending = True

    @classmethod
    @contextmanager
    def holding(cls):
        cls.held += 1
        try:
            yield
        finally:
            cls.held -= 1
            if not cls.held and cls.pending:
                cls.pending = False
                raise KeyboardInterrupt


class Programs(ExitStack):
    """The programs that a round starts, each in a session of its own, which an interrupt of this one does
    not reach. They end with the round, the last started first."""

    def start(self, command, ending, **options):
        with Interrupts.holding():
            process = subprocess.Popen(command, start_new_session=True, env=ENVIRONMENT, **options)
            self.callback(end, process, ending)
        return process

    def __exit__(self, *failure):
        with Interrupts.holding():
            return super().__exit__(*failure)


def end(process, ending):
    """Ends the program with that signal, or kills it when it will not end."""
    if process.poll() is None:
        process.send_signal(ending)
        try:
            process.wait(PATIENCE)
        except subprocess.TimeoutExpired:
            print(f"{Path(process.args[0]).name} did not end in {PATIENCE} s; killed", file=sys.stderr)
            process.kill()
            process.wait()


def ports():
    listing = subprocess.run(["jack_lsp"], env=ENVIRONMENT, capture_output=True, text=True)
    return listing.stdout.splitlines() if listing.returncode == 0 else []


def wait_until(condition, what):
    deadline = time.monotonic() + PATIENCE
    while not condition():
        if time.monotonic() > deadline:
            sys.exit(f"no {what} in {PATIENCE} s")
        time.sleep(0.01)


def real_time(pid):
    """Whether any thread of the process runs with real-time scheduling."""
    for stat in Path(f"/proc/{pid}/task").glob("*/stat"):
        try:
            # The policy is field 41. Field 2, the name, may hold spaces, and ends at the last ')'.
            if int(stat.read_text().rsplit(")", 1)[1].split()[38]) in (SCHED_FIFO, SCHED_RR):
                return True
        except (OSError, IndexError):
            pass
    return False


class Server:
    """A server under the script's own name, with the two MIDI programs on it."""

    def __init__(self, programs, options, rate, period):
        self.log = programs.enter_context(tempfile.TemporaryFile("w+"))
        self.process = programs.start(["jackd", "--name", SERVER, *options, "-d", "dummy", "--rate", str(rate),
                                       "--period", str(period)], signal.SIGTERM, stdout=self.log,
                                      stderr=subprocess.STDOUT)
        wait_until(lambda: SOCKET.is_socket() or self.process.poll() is not None, "server")
        if self.process.poll() is None:
            wait_until(lambda: "system:playback_2" in ports() or self.process.poll() is not None, "server")
        if self.process.poll() is not None:
            self.log.seek(0)
            sys.exit(f"jackd did not start:\n{self.log.read()}")
        self.real_time = real_time(self.process.pid)
        # Both end well on SIGINT, after which even a synchronous server ends at once.
        programs.start(["jack_midiseq", KEYS, "24000", "0", "60", "8000"], signal.SIGINT,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        programs.start(["jack_midi_dump", SYNTH], signal.SIGINT, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        wait_until(lambda: {KEYS_PORT, SYNTH_PORT} <= set(ports()), "MIDI programs")
        # Whatever stops the round, the server goes on first, so that its clients can end.
        programs.callback(self.stand_still, False)

    def stand_still(self, still):
        self.process.send_signal(signal.SIGSTOP if still else signal.SIGCONT)


class Host:
    """murvo-host playing a script on the server, with the time at which each of its lines came."""

    def __init__(self, programs, host, script):
        self.file = programs.enter_context(tempfile.NamedTemporaryFile("w", suffix=".mz"))
        self.file.write(script)
        self.file.flush()
        self.process = programs.start([host, self.file.name], signal.SIGINT, stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.lines = []
        self.ended = False
        self.changed = threading.Condition()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.process.stdout:
            came = time.monotonic()
            with self.changed:
                self.lines.append((came, line.rstrip("\n")))
                self.changed.notify_all()
        with self.changed:
            self.ended = True
            self.changed.notify_all()

    def when(self, start, after=0):
        """The index of the first line from `after` on that starts so, and when it came."""
        def found():
            return next(((index, came) for index, (came, line) in enumerate(self.lines[after:], after)
                         if line.startswith(start)), None)
        with self.changed:
            if not self.changed.wait_for(lambda: found() or self.ended, PATIENCE) or not found():
                sys.exit(f"murvo-host printed no {start!r}:\n{self.output()}")
            return found()

    def output(self):
        return "\n".join(line for _, line in self.lines)

    def opened(self, index):
        """Whether the line at the index ends with `good()` true."""
        with self.changed:
            return self.lines[index][1].split()[-1] == "1"

    def gap(self, start, end, after=0):
        """Milliseconds from the line that starts so to the next that starts with `end`, and that one's index."""
        index, began = self.when(start, after)
        index, came = self.when(end, index + 1)
        return (came - began) * 1000, index

    def send(self, text):
        with self.changed:
            after = len(self.lines)
        sent = time.monotonic()
        self.process.stdin.write(text)
        self.process.stdin.flush()
        return sent, after

    def restart(self):
        """Milliseconds from sending `dsp off` and `dsp on` to the answer to the line after them, and its index."""
        sent, after = self.send(RESTART)
        index, came = self.when(VERSION, after)
        return (came - sent) * 1000, index


class Figures:
    """Each figure's values over the rounds, by the setting at which they were measured."""

    def __init__(self, rows):
        self.values = {row: {} for row in rows}

    def note(self, row, setting, value):
        self.values[row].setdefault(setting, []).append(value)

    def show(self, title):
        print(f"{title:58}" + "".join(f"{f'{period} frames, {rate / 1000:g} kHz':>24}" for rate, period in SETTINGS))
        for row, values in self.values.items():
            print(f"{row:58}" + "".join(f"{shown(values.get(setting, [])):>24}" for setting in SETTINGS))
        print()


def shown(values):
    if not values:
        return "-"
    if isinstance(values[0], str):
        return "/".join(sorted(set(values)))
    def number(value):
        return f"{value:.{0 if isinstance(value, int) or value >= 100 else 1 if value >= 10 else 2}f}"
    low, high = number(min(values)), number(max(values))
    return low if low == high else f"{low} to {high}"


def opens(host_program, figures, options, setting, order, floor):
    """One round of first opens in a fresh murvo-host, and for `MidiIn` first the restarts after them."""
    with Programs() as programs:
        server = Server(programs, options, *setting)
        figures.note(SCHEDULING, setting, "real-time" if server.real_time else "other")
        host = Host(programs, host_program, opens_script(order))
        floor.append(host.gap("nothing", "between")[0])
        index = 0
        for number, kind in enumerate(order):
            took, index = host.gap(f"open {kind}", "opened", index)
            if not host.opened(index):
                sys.exit(f"{kind} did not open:\n{host.output()}")
            figures.note(f"first open of all, a {kind}" if number == 0 else f"then the first {kind}", setting, took)
        if order[0] != "MidiIn":
            return
        time.sleep(0.5)
        figures.note("restart, leaving an engine that opened both", setting, host.restart()[0])
        time.sleep(0.5)
        took, index = host.restart()
        figures.note("restart, leaving one that opened none", setting, took)
        # The fresh engine opens both again.
        host.send("goscript 0\n")
        for _ in order:
            index, _ = host.when("opened", index + 1)
        time.sleep(0.5)
        try:
            server.stand_still(True)
            figures.note("restart, leaving both, the server standing still", setting, host.restart()[0])
        finally:
            server.stand_still(False)
        # Once the server goes on, the engine that was left closes the clients that it kept.
        wait_until(lambda: not any(port.startswith("RtMidi") for port in ports()),
                   "closing of the clients kept at the stand-still")


def tries(host_program, figures, options, setting):
    """One round of tries in a fresh murvo-host on a synchronous server."""
    with Programs() as programs:
        server = Server(programs, options, *setting)
        figures.note(SCHEDULING, setting, "real-time" if server.real_time else "other")
        host = Host(programs, host_program, SYNC)
        index, opened = -1, 0
        for number, kind in enumerate(TRIES, 1):
            took, index = host.gap(f"try {kind}", "tried", index + 1)
            opened += host.opened(index)
            figures.note(f"try {number}, a {kind}", setting, took)
        figures.note("ports opened", setting, opened)
        figures.note("then 500 ms of sound", setting, host.gap("sound", "sounded", index)[0])


def main(host):
    missing = [name for name in ("jackd", "jack_lsp", "jack_midiseq", "jack_midi_dump") if not shutil.which(name)]
    if missing:
        sys.exit(f"missing: {', '.join(missing)} (Debian's jackd2)")
    if not Path(host).is_file():
        sys.exit(f"no {host}; build it first")
    turn = open(TURN, "a")
    try:
        fcntl.flock(turn, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        print("waiting for the JACK tests to end", file=sys.stderr)
        fcntl.flock(turn, fcntl.LOCK_EX)
    print(f"ms, least and most over {ROUNDS} rounds ({SYNC_ROUNDS} for the tries), each in a fresh murvo-host\n")
    floor = []
    for options in ORDINARY:
        figures = Figures([SCHEDULING] + [f"first open of all, a {first}" for first, _ in ORDERS]
                          + [f"then the first {second}" for _, second in ORDERS]
                          + ["restart, leaving an engine that opened both", "restart, leaving one that opened none",
                             "restart, leaving both, the server standing still"])
        for _ in range(ROUNDS):
            for setting in SETTINGS:
                for order in ORDERS:
                    opens(host, figures, options, setting, order, floor)
        figures.show(f"jackd {' '.join(options)}")
    for options in SYNCHRONOUS:
        figures = Figures([SCHEDULING] + [f"try {number}, a {kind}" for number, kind in enumerate(TRIES, 1)]
                          + ["ports opened", "then 500 ms of sound"])
        for _ in range(SYNC_ROUNDS):
            for setting in SETTINGS:
                tries(host, figures, options, setting)
        figures.show(f"jackd {' '.join(options)}, tries 100 ms apart")
    print(f"two lines with nothing between them came at most {max(floor):.2f} ms apart")


if __name__ == "__main__":
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, Interrupts.take)
    try:
        main(sys.argv[1] if len(sys.argv) > 1 else str(HOST))
    except KeyboardInterrupt:
        sys.exit(130)
