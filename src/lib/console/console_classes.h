// The language's KBHit, ConsoleInput and StringTokenizer.
#pragma once

namespace murvo {

class Murvo_Env;

bool declare_console_classes(Murvo_Env& env);

}  // namespace murvo
