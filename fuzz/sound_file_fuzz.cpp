// A sound file, as the toolkit's readers take it: opened, and played both ways.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "target.h"
#include "toolkit/files/wave_loop.h"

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
    close(file);
}
