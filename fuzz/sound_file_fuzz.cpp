// A sound file, as the toolkit's readers and the engine's player take it: opened, and played both ways.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "target.h"
#include "toolkit/files/wave_loop.h"
#include "ugen/sampling/sndbuf.h"

using namespace murvo::zil;

namespace {

void play(WvIn& reader, const std::string& path, bool raw) {
    try {
        reader.openFile(path, raw);
    } catch (const ZilError&) {
        // What was loaded before must still play.
    }
    for (const double rate : {1.0, -37.3}) {
        reader.reset();
        reader.setRate(rate);
        for (int i = 0; i < 100; ++i) reader.tick();
    }
}

/// Whole and in chunks, with every interpolation, once and in a loop.
void play(murvo::SndBuf& player, const std::string& path, int chunks) {
    player.setChunks(chunks);
    player.read(path);
    for (const double rate : {1.0, -37.3, 2.5}) {
        player.setRate(rate);
        player.setInterp((player.interp() + 1) % 3);
        player.setLoop(!player.loop());
        for (int i = 0; i < 100; ++i) player.tick();
        player.valueAt(player.pos());
    }
}

}  // namespace

void fuzz(std::string_view contents) {
    const int file = memfd_create("sound", 0);
    if (write(file, contents.data(), contents.size()) < 0) std::abort();
    const std::string path = "/proc/self/fd/" + std::to_string(file);
    WvIn once;
    WaveLoop loop;
    for (const bool raw : {false, true, false}) {
        play(once, path, raw);
        play(loop, path, raw);
    }
    murvo::SndBuf player;
    for (const int chunks : {0, 3}) play(player, path, chunks);
    close(file);
}
