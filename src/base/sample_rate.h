// The sample rate of this engine, for signal code that knows nothing of the machine.
#pragma once

namespace murvo {

/// Frames per second. The machine sets it once, before any unit generator is made.
inline double g_srate = 44100.0;

}  // namespace murvo
