#include "lib/std_library.h"

#include <chrono>
#include <cstdlib>

#include "base/murvo_errmsg.h"
#include "base/random.h"
#include "base/util_string.h"
#include "frontend/murvo_lookup.h"
#include "lib/common_functions.h"
#include "lib/console/console_classes.h"

namespace murvo {
namespace {

void srand_impl(int32_t seed) {
    seed_random(static_cast<uint32_t>(seed));
}

/// Holds the audio up until the command has ended, and gives its raw wait status.
int system_impl(const std::string& command) {
    if (!g_enable_system_cmd) {
        print_err("[murvo]:error: VM not authorized to call Std.system( string )...\n");
        print_err("[murvo]:  (command string was: \"%s\")\n", command.c_str());
        print_err("[murvo]:  (note: enable via --caution-to-the-wind flag or other means)\n");
        return 0;
    }
    EM_log(LOG_SEVERE, "invoking system( CMD )...");
    EM_pushlog();
    EM_log(LOG_SEVERE, "CMD: \"%s\"", command.c_str());
    EM_poplog();
    return std::system(command.c_str());
}

int32_t atoi_impl(const std::string& text) {
    return leading_number(text).value_or(0);
}

std::string getenv_impl(const Murvo_String* name) {
    const char* value = name ? std::getenv(name->str.c_str()) : nullptr;
    return value ? value : "";
}

int setenv_impl(const Murvo_String* name, const Murvo_String* value) {
    return name && value ? setenv(name->str.c_str(), value->str.c_str(), /*overwrite=*/true) : -1;
}

}  // namespace

bool libstd_query(Murvo_DL_Query* query) {
    Murvo_Env& env = *Murvo_Env::instance();
    query->setname(query, "Std");
    type_engine_register_deprecate(env, "std", "Std");

    // Finer than seconds, or the engines of one patch would all make the same noise.
    seed_random(std::chrono::system_clock::now().time_since_epoch().count());

    return declare_library(query, "Std")
               .with(add_common_functions)
               .function<&srand_impl>("void srand(int seed)")
               .function<&system_impl>("int system(string cmd)")
               .function<&atoi_impl>("int atoi(string value)")
               .function<&parse_float>("float atof(string value)")
               .function<&itoa>("string itoa(int i)")
               .function<&ftoa>("string ftoa(float f, int precision)")
               .function<&getenv_impl>("string getenv(string value)")
               .function<&setenv_impl>("int setenv(string key, string value)")
               .end() &&
           declare_console_classes(env);
}

}  // namespace murvo
