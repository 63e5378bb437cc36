// Opening a file that a script names. That happens on the audio thread, which must never wait for the other
// end of a named pipe or for a device.
#pragma once

#include <string>

namespace murvo {

/// Whether `path` names a pipe, a socket or a device. Code that needs a whole file refuses these unopened.
bool may_block(const std::string& path);

/// For code that streams, and can do with any of them: a descriptor on which no call waits, or -1. `flags`
/// are those of `open`.
int open_without_waiting(const std::string& path, int flags);

}  // namespace murvo
