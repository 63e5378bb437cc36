// Delay, DelayA and DelayL in the language.
#include "toolkit/bindings/declare_unit.h"
#include "toolkit/bindings/families.h"
#include "toolkit/delays/delay.h"
#include "toolkit/delays/delay_a.h"
#include "toolkit/delays/delay_l.h"

namespace murvo::zil {

namespace {

template <class Line>
void set_delay(Line& line, double samples) {
    line.setDelay(samples);
}

// Delay is given a rounded length, so half a sample is added first: 99.6 reaches saturate as
// 100.1, and 99.4 as 99.9. This specialization has to stand before declare_line, whose use of
// set_delay for Delay would otherwise instantiate the general version first.
template <>
void set_delay(Delay& line, double samples) {
    if (!std::isnan(samples)) line.setDelay(saturate(samples + 0.5));
}

/// Leaves a sample to spare, and the line silent.
template <class Line>
void set_max(Line& line, double samples) {
    // The delay in force is passed along with the new maximum; a request for 100 samples sends
    // 101.5 to saturate. A NaN leaves the line as it was.
    if (!std::isnan(samples)) line.set(line.getDelay(), saturate(samples + 1.5));
}

double get_max(DelayRing& line) {
    return line.getMaxDelay();
}

template <class Line>
bool declare_line(Murvo_Env& env, const char* name) {
    return declare_unit<Line>(env, name)
        .messages(false)
        .template control<set_delay<Line>, &Line::getDelay>("dur delay")
        .template control<set_max<Line>, get_max>("dur max")
        .end();
}

}  // namespace

bool declare_delays(Murvo_Env& env) {
    return declare_line<Delay>(env, "Delay") && declare_line<DelayA>(env, "DelayA") &&
           declare_line<DelayL>(env, "DelayL");
}

}  // namespace murvo::zil
