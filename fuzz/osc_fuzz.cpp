// An OSC datagram: parsed, matched against address spaces of each kind of argument, and read out again.
#include "lib/osc/osc_address_space.h"
#include "target.h"

using namespace murvo;

void fuzz(std::string_view datagram) {
    for (const char* spec :
         {"/note,ifs", "/note,", "/a/long/aaaaaaaaaaaaaaaaaaaaaaaa/address,bi", "/other,hTsd"}) {
        OSC_Address_Space space(nullptr, spec);
        parse_osc_packet(datagram, [&](const OSCMesg& message) { space.try_queue_mesg(message); });
        while (space.next_mesg()) {
            for (int value = 0; value < 4; ++value) {
                space.next_int();
                space.next_float();
                space.next_string_dup();
                space.next_blob();
            }
        }
    }
}
