// run-script [--example] FILE.mz: runs one script in a fresh engine, in an empty folder, and judges it.
//
// The process ends by returning from main, so the engine's exit path and the leak checker both run.

#include <algorithm>
#include <cstdio>
#include <exception>

#include "runner/script.h"
#include "support/engine.h"
#include "support/files.h"

namespace murvo::test {
namespace {

constexpr double kTestSeconds = 2;
constexpr double kExampleSeconds = 5;
/// A paced run is cut short only when it has failed, so it can afford to wait.
constexpr double kRealtimeSeconds = 30;
constexpr float kQuietestSound = 0.01f;

/// What is wrong with a test script's output; empty when nothing is.
std::string check_test(const Script& script) {
    if (script.expectations.empty()) return "a test needs at least one \"// expect:\" comment\n";
    Engine engine({.keep_alive = false});
    const auto all_lines_came = [&] {
        return std::ranges::count(engine.output(), '\n') >= std::ssize(script.expectations);
    };
    if (engine.run(script.text)) {
        if (script.realtime) {
            engine.play_until(all_lines_came, script.seconds.value_or(kRealtimeSeconds));
        } else {
            engine.pull_seconds(script.seconds.value_or(kTestSeconds));
        }
    }
    engine.detach();
    const std::string report = difference(script.expectations, engine.lines());
    return report.empty() ? "" : "the output differs (- expected, + printed)\n" + report;
}

/// What is wrong with an example; empty when nothing is.
std::string check_example(const Script& script) {
    Engine engine;
    if (!engine.run(script.text)) return "it does not compile\n";
    if (script.needs_device) return "";
    const float peak = engine.pull_seconds(script.seconds.value_or(kExampleSeconds)).peak();
    engine.detach();
    for (const std::string& line : engine.lines()) {
        if (line.starts_with("[murvo]") || line.starts_with("[max-msp]")) return "it reports " + line + '\n';
    }
    if (peak < kQuietestSound && !script.silent)
        return "it is silent, and no \"// silent:\" comment says why\n";
    return "";
}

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
