// The driver of the Wii remote, which has a device type but is not supported.
#pragma once

#include "lib/hid/util_hid.h"

namespace murvo {

inline int WiiRemote_count() {
    return 0;
}
inline int WiiRemote_open(int) {
    return kHidFailure;
}
inline int WiiRemote_close(int) {
    return kHidFailure;
}
inline int WiiRemote_send(int, const HidMsg&) {
    return kHidFailure;
}
inline const char* WiiRemote_name(int) {
    return " ";
}

}  // namespace murvo
