// WvIn, WaveLoop and WvOut in the language. A file that cannot be opened has been reported by the time its
// error is caught here, and the script goes on.
#include "toolkit/bindings/declare_unit.h"
#include "toolkit/bindings/families.h"
#include "toolkit/files/wave_loop.h"
#include "toolkit/files/wv_out.h"

namespace murvo::zil {

namespace {

/// Scripts play files as they are stored, and every format counts as 16-bit.
constexpr double kFullScale = 32767.0;

void set_path(WvIn& reader, const std::string& path) {
    try {
        reader.openFile(path, false, false, true);
    } catch (const ZilError&) {
    }
}

bool declare_wv_in(Murvo_Env& env) {
    return declare_unit<WvIn>(env, "WvIn")
        .tick([](WvIn& self, double) { return self.WvIn::tick() / kFullScale; })
        .control<&WvIn::setRate, &WvIn::getRate>("rate")
        .control<set_path, &WvIn::getPath>("string path")
        .end();
}

void add_phase(WaveLoop& loop, float fraction) {
    loop.addPhase(fraction);
}

bool declare_wave_loop(Murvo_Env& env) {
    return declare_unit<WaveLoop, WvIn>(env, "WaveLoop", "WvIn")
        .tick([](WaveLoop& self, double) { return self.tick() / kFullScale; })
        .control<&WaveLoop::setFrequency, &WaveLoop::getFrequency>("freq")
        .control<add_phase, &WaveLoop::getPhase>("addPhase")
        .control<&WaveLoop::addPhaseOffset, &WaveLoop::getPhaseOffset>("addPhaseOffset")
        .end();
}

/// Records, in 16-bit mono, what passes through it.
struct Recorder {
    float tick(float in) {
        if (recording) writer.tick(in);
        return in;
    }

    /// Nothing feeds a unit whose shred has ended, however long someone keeps hold of it.
    void orphaned() { writer.closeFile(); }

    template <FileType type>
    std::string open(const std::string& name) {
        const bool automatic = name.find("special:auto") != name.npos;
        try {
            writer.openFile(automatic ? automatic_file_name(autoPrefix, type, std::time(nullptr)) : name, 1,
                            type, Zil::ZIL_SINT16);
        } catch (const ZilError&) {
        }
        return writer.getFileName();
    }

    void setRecording(bool on) { recording = on; }
    void setAutoPrefix(const std::string& prefix) { autoPrefix = prefix; }

    WvOut writer;
    bool recording = true;
    std::string autoPrefix = "murvo-session";
};

bool declare_wv_out(Murvo_Env& env) {
    return declare_unit<Recorder>(env, "WvOut")
        .method<&Recorder::open<WvOut::WVOUT_MAT>>("string matFilename(string value)")
        .method<&Recorder::open<WvOut::WVOUT_SND>>("string sndFilename(string value)")
        .method<&Recorder::open<WvOut::WVOUT_WAV>>("string wavFilename(string value)")
        .method<&Recorder::open<WvOut::WVOUT_RAW>>("string rawFilename(string value)")
        .method<&Recorder::open<WvOut::WVOUT_AIF>>("string aifFilename(string value)")
        .method("string filename()", [](Recorder& self) { return self.writer.getFileName(); })
        .control<&Recorder::setRecording, &Recorder::recording>("record")
        // The argument is not used, so a null one must close the file too.
        .method("string closeFile(string value)",
                [](Recorder& self, Murvo_String*) { self.writer.closeFile(); })
        .method("string closeFile()", [](Recorder& self) { self.writer.closeFile(); })
        .control<&Recorder::setAutoPrefix, &Recorder::autoPrefix>("string autoPrefix")
        .end();
}

}  // namespace

bool declare_files(Murvo_Env& env) {
    return declare_wv_in(env) && declare_wave_loop(env) && declare_wv_out(env);
}

}  // namespace murvo::zil
