// All that the engine's library exports. A host looks these up by name; no exception leaves them.
#pragma once

#pragma GCC visibility push(default)
extern "C" {

/// Starts the engine for blocks of so many frames. Gives 0, or 1 when it runs already, a number is below 1
/// or the blocks would be larger than 131072 frames.
int murvomain(int buffer_size, int sample_rate);

/// Computes `frames` interleaved stereo frames of floats, on the audio thread. The buffer holds input on
/// entry and output on return. The first block is silence. Always gives 0.
int pull_cb2(char* buffer, int frames);

/// Compiles a script, which then starts with the next block. Gives 0, or 1 when it will not run.
int parse_score(const char* text);

// After each block, on the audio thread:
/// 1 when a script has sent a bang since the last call.
int check_bang();
/// Moves the floats that scripts have sent into `values`, which has room for 1000, and gives their count.
/// With null for `values` it gives 0, and the floats wait.
int check_vals(int* values);

/// Stores a number for scripts to read, from any thread. Inlets count from 1. Gives 1 when it was stored.
int inlet_set(int inlet, float value, int declared_inlets);

/// Completes open recordings and lets go of devices and ports. Not while a block is being computed. It takes
/// locks, allocates and waits for the engine's threads to end, so it is not for a signal handler.
void all_detach();

}  // extern "C"
#pragma GCC visibility pop
