// Declares the toolkit's classes to the language, a family at a time. Each returns false at a refusal.
#pragma once

namespace murvo {

class Murvo_Env;

namespace zil {

bool declare_delays(Murvo_Env& env);
bool declare_effects(Murvo_Env& env);
bool declare_envelopes(Murvo_Env& env);
bool declare_files(Murvo_Env& env);
bool declare_filters(Murvo_Env& env);
bool declare_shakers(Murvo_Env& env);
bool declare_sources(Murvo_Env& env);

// The instruments, which need ZilInstrument first.
bool declare_fm(Murvo_Env& env);
bool declare_percussion(Murvo_Env& env);
bool declare_strings(Murvo_Env& env);
bool declare_voices(Murvo_Env& env);
bool declare_winds(Murvo_Env& env);

/// The toolkit's biquad and formant sweep. The engine does not declare them: its `BiQuad` is another.
bool declare_resonators(Murvo_Env& env, const char* biquadName, const char* formantName);

}  // namespace zil
}  // namespace murvo
