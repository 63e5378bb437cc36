// A private copy of the engine, known only by its entry functions.
#pragma once

namespace murvo::max {

/// Looks for the folder "murvo-dylibs" on the host's search path; once, at class set-up.
void locate_engine_folder();

/// A function that is missing is null, and is never called. Copies stay linked until the host ends.
struct EngineCopy {
    enum class Occasion { kCreation, kStart };

    /// Leaves the present copy behind and links a fresh one, reporting each function that it lacks.
    void bind(Occasion occasion);
    /// Lets the copy complete its recordings and give up its ports and devices, then forgets it. The audio
    /// thread must be out of it.
    void leave();

    int (*murvomain_fn)(int vector_size, int sample_rate) = nullptr;
    int (*pull_cb2_fn)(char* interleaved_floats, int frames) = nullptr;
    int (*parse_score_fn)(const char* text) = nullptr;
    int (*check_bang_fn)() = nullptr;
    int (*check_vals_fn)(int* values) = nullptr;
    int (*inlet_set_fn)(int inlet, float value, int declared_inlets) = nullptr;
    void (*all_detach_fn)() = nullptr;
};

}  // namespace murvo::max
