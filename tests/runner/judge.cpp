/*
 * Runs a script in a new engine and returns a description of the fault, or an empty string for a
 * pass. Both checks run the script, let audio time pass and detach the engine before they judge
 * its lines. A test compares them with its expectations; an example is searched for error reports
 * and measured for loudness.
 */
#include "runner/judge.h"

#include <algorithm>

#include "support/engine.h"

namespace murvo::test {
namespace {

constexpr double kTestSeconds = 2;
constexpr double kExampleSeconds = 5;
/// A paced run is cut short only when it has failed, so it can afford to wait.
constexpr double kRealtimeSeconds = 30;
constexpr float kQuietestSound = 0.01f;

}  // namespace

std::string check_test(const Script& script) {
    if (script.expectations.empty()) return "a test needs at least one \"// expect:\" comment\n";
    Engine engine({.keep_alive = false});
    const auto all_lines_came = [&] {
        return std::ranges::count(engine.output(), '\n') >= std::ssize(script.expectations);
    };
    // A script that does not compile is not a fault by itself: its messages are compared like
    // other output, so a test can expect them.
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

std::string check_example(const Script& script) {
    Engine engine;
    if (!engine.run(script.text)) return "it does not compile\n";
    // Without the device only compilation can be judged, so no audio is pulled.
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

}  // namespace murvo::test
