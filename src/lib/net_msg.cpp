/*
 * Stores a file spec in a packet: 511 characters fit, and a longer one is reported.
 */
#include "lib/net_msg.h"

#include "base/murvo_errmsg.h"

namespace murvo {

bool set_file_spec(Net_Msg& packet, std::string_view spec) {
    if (packet.set_text(spec)) return true;
    EM_error3("[murvo]: filename + argument list is longer than %d characters...", Net_Msg::kCapacity - 1);
    return false;
}

}  // namespace murvo
