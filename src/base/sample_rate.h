// The sample rate of this engine, for signal code that knows nothing of the machine.
#pragma once

namespace murvo {

/// Frames per second. The machine sets it once, before any unit generator is made.
inline double g_srate = 44100.0;
/// Frames in each of the host's blocks, set at the same time.
inline unsigned g_buffer_size = 256;

}  // namespace murvo
