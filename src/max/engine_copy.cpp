#include "max/engine_copy.h"

#include <cstring>
#include <string>

#include "platform/loader/object_file.h"
#include "platform/max/max_api.h"

namespace murvo::max {
namespace {

/// The host's name for the engine's folder, and the part of it that is a path: null while there is none.
char mpathname[1000];
const char* mpathptr = nullptr;

}  // namespace

void locate_engine_folder() {
    t_folder folder;
    if (nameinpath("murvo-dylibs", &folder) == 0 && path_topathname(folder, mpathname) == 0) {
        mpathptr = std::strchr(mpathname, '/');
    }
    if (!mpathptr) error("couldn't find the murvo-dylibs folder!");
}

void EngineCopy::bind(Occasion occasion) {
    leave();
    const std::string path = std::string(mpathptr ? mpathptr : "") + "/murvodylib.so";
    const NSModule dl_module = mpathptr ? link_private_copy(path.c_str()) : nullptr;

    const auto look_up = [&]<class Function>(Function*& entry, const char* name, const char* verb_at_start) {
        const NSSymbol dl_symbol = NSLookupSymbolInModule(dl_module, (std::string("_") + name).c_str());
        entry = reinterpret_cast<Function*>(NSAddressOfSymbol(dl_symbol));
        if (!dl_symbol) {
            error("cannot find %s, looked here: %s", name, path.c_str());
        } else if (!entry) {
            error("murvo~ could not %s%s()", occasion == Occasion::kStart ? verb_at_start : "find ", name);
        }
    };
    look_up(murvomain_fn, "murvomain", "call ");
    look_up(pull_cb2_fn, "pull_cb2", "find");
    look_up(parse_score_fn, "parse_score", "find ");
    look_up(check_bang_fn, "check_bang", "find ");
    look_up(check_vals_fn, "check_vals", "find ");
    look_up(inlet_set_fn, "inlet_set", "find ");
    // An engine works without this one, so its absence is not worth a report.
    all_detach_fn = find_symbol<void()>(dl_module, "all_detach");
}

void EngineCopy::leave() {
    if (all_detach_fn) all_detach_fn();
    *this = {};
}

}  // namespace murvo::max
