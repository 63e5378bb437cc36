// The module "Std": the class of that name, and those for the keyboard and the console.
#pragma once

#include <atomic>

namespace murvo {

struct Murvo_DL_Query;

/// Whether scripts may run shell commands with `Std.system`. Only a host turns it on.
inline std::atomic<bool> g_enable_system_cmd = false;

bool libstd_query(Murvo_DL_Query* query);

}  // namespace murvo
