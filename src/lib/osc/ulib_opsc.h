// Open Sound Control for scripts: OscSend, OscRecv and OscEvent.
#pragma once

namespace murvo {

struct Murvo_DL_Query;

bool opensoundcontrol_query(Murvo_DL_Query* query);

}  // namespace murvo
