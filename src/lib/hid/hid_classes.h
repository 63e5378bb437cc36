// Human-interface devices for scripts.
#pragma once

namespace murvo {

class Murvo_Env;

/// HidMsg and Hid.
bool init_class_HID(Murvo_Env& env);
/// HidOut, which needs HidMsg. The engine leaves it out, as there are no output devices to open.
bool init_class_HidOut(Murvo_Env& env);

}  // namespace murvo
