// run-script [--example] FILE.mz: runs one script in a fresh engine, in an empty folder, and judges it.
//
// The process ends by returning from main, so the engine's exit path and the leak checker both run.

#include <cstdio>
#include <exception>

#include "runner/judge.h"
#include "support/files.h"

namespace murvo::test {
namespace {

std::string check(const char* path, bool example) try {
    const Script script(read_file(path));
    const TempFolder folder;
    return example ? check_example(script) : check_test(script);
} catch (const std::exception& failure) {
    return failure.what() + std::string("\n");
}

}  // namespace
}  // namespace murvo::test

int main(int argc, char** argv) {
    const bool example = argc > 1 && argv[1] == std::string_view("--example");
    if (argc != 2 + example) {
        std::fputs("usage: run-script [--example] FILE.mz\n", stderr);
        return 2;
    }
    const char* path = argv[argc - 1];
    const std::string fault = murvo::test::check(path, example);
    if (!fault.empty()) std::fprintf(stderr, "\nFAILED %s: %s", path, fault.c_str());
    return !fault.empty();
}
