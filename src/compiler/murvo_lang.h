// The core classes. Each function gives one of the built-in types its native members.
#pragma once

#include "frontend/murvo_env.h"

namespace murvo {

bool init_class_object(Murvo_Env& env, Murvo_Type* type);
bool init_class_array(Murvo_Env& env, Murvo_Type* type);
bool init_class_string(Murvo_Env& env, Murvo_Type* type);
bool init_class_ugen(Murvo_Env& env, Murvo_Type* type);
bool init_class_blob(Murvo_Env& env, Murvo_Type* type);
bool init_class_uana(Murvo_Env& env, Murvo_Type* type);
bool init_class_shred(Murvo_Env& env, Murvo_Type* type);
bool init_class_event(Murvo_Env& env, Murvo_Type* type);
bool init_class_io(Murvo_Env& env, Murvo_Type* type);
bool init_class_fileio(Murvo_Env& env, Murvo_Type* type);

}  // namespace murvo
