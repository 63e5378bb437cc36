// The modules of native classes that are linked into the engine.
#pragma once

namespace murvo {

class Murvo_Compiler;

/// Declares them all, in order. False when one that the engine cannot do without has failed.
bool load_internal_modules(Murvo_Compiler& compiler);

}  // namespace murvo
