// A module in a shared library, whose query function carries the underscore that some linkers add.

#include "compiler/murvo_dl.h"

extern "C" [[gnu::visibility("default")]] bool _mz_query(murvo::Murvo_DL_Query* query) {
    query->setname(query, "sample");
    return true;
}
