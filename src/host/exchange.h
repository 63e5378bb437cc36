// MaxBang, MaxMessage and MaxInlet: how scripts trade bangs and numbers with the patch around them.
// The host's side of the trade is in entry.h.
#pragma once

namespace murvo {

struct Murvo_DL_Query;

bool maxmsp_query(Murvo_DL_Query* query);

}  // namespace murvo
