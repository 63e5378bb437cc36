/*
 * Declares the native modules in the compiler's environment, one after the other. Results of the
 * first group are dropped, whereas a failure from `Machine` onwards returns false at once, skips
 * the rest and makes `start_engine` end the process.
 */
#include "host/modules.h"

#include "base/murvo_errmsg.h"
#include "compiler/murvo_compile.h"
#include "host/exchange.h"
#include "host/otf/otf_handler.h"
#include "lib/hid/hid_classes.h"
#include "lib/machine_library.h"
#include "lib/math_library.h"
#include "lib/midi/midi_classes.h"
#include "lib/osc/ulib_opsc.h"
#include "lib/std_library.h"
#include "toolkit/ugen_zil.h"
#include "ugen/uana_extract.h"
#include "ugen/uana_xform.h"
#include "ugen/ugen_filter.h"
#include "ugen/ugen_osc.h"
#include "ugen/ugen_xxx.h"

namespace murvo {

bool load_internal_modules(Murvo_Compiler& compiler) {
    Murvo_Env& env = *compiler.env;
    // Logs the notice before loading, so the log shows which module was being loaded when an error
    // appears.
    const auto load = [&](const char* notice, const char* name, dl_query_fn query, int level = LOG_SEVERE) {
        EM_log(level, "%s...", notice);
        return load_module(env, query, name);
    };

    // The engine starts without any of these, once its error has been printed.
    load("module osc", "osc", osc_query);
    load("module xxx", "xxx", xxx_query);
    load("module maxmsp", "maxmsp", maxmsp_query, LOG_SYSTEM);
    load("module filter", "filter", filter_query);
    load("module ZIL", "zil", zil::zil_query);
    load("module xform", "xform", xform_query);
    load("module extract", "extract", extract_query);

    if (!load("class 'machine'", "Machine", machine_query)) return false;
    // Hands over the same function that handles network packets, so commands from scripts and from
    // the network share one path.
    machine_init(compiler, otf_process_msg);
    if (!load("class 'std'", "Std", libstd_query)) return false;
    if (!load("class 'math'", "Math", libmath_query)) return false;
    if (!load("class 'opsc'", "opsc", opensoundcontrol_query)) return false;
    return init_class_Midi(env) && init_class_MidiRW(env) && init_class_HID(env);
}

}  // namespace murvo
