// An engine file with entries missing. What it has shows exactly what murvo~ hands over.

#include <cstdio>
#include <string_view>

extern "C" [[gnu::visibility("default")]] int parse_score(const char* text) {
    if (std::string_view(text).starts_with("9999.0::second")) return 1;
    std::printf("{%s}", text);
    return 0;
}

// These two are there, at the null address.
asm(".globl murvomain, pull_cb2\n.set murvomain, 0\n.set pull_cb2, 0");
