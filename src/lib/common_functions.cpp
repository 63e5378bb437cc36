/*
 * Binds small numeric functions to the declarations under which scripts call them. The random ones
 * scale `next_random` to the wanted range, while the pitch and level conversions are bound
 * directly from the included maths code.
 */
#include "lib/common_functions.h"

#include "base/random.h"
#include "ugen/util_math.h"

namespace murvo {
namespace {

/// The most negative int wraps to itself.
int32_t abs_impl(int32_t value) {
    // Widening comes first because the positive of -2147483648 does not fit in 32 bits.
    return static_cast<int32_t>(std::abs(int64_t{value}));
}

double fabs_impl(double value) {
    return value >= 0 ? value : -value;
}

double sgn_impl(double value) {
    return value == 0 ? 0 : value > 0 ? 1 : -1;
}

int32_t rand_impl() {
    return next_random();
}

/// Counts from `min` towards `max`, up or down, and may reach both.
int32_t rand2_impl(int32_t min, int32_t max) {
    // Equal bounds return without using up a random number.
    if (min == max) return min;
    const int64_t choices = std::abs(int64_t{max} - min) + 1;
    // Dividing by one more than `kRandomMax` keeps the result below `choices`. For 3 and 5 there
    // are 3 choices and steps of 0 to 2, so 5 can occur and 6 cannot.
    const int64_t steps = choices * next_random() / (int64_t{kRandomMax} + 1);
    return static_cast<int32_t>(min < max ? min + steps : min - steps);
}

double rand2f_impl(double min, double max) {
    // Bounds in falling order work too, as the difference is then negative.
    return min + (max - min) * (static_cast<double>(next_random()) / kRandomMax);
}

double randf_impl() {
    // Maps 0 to -1 and `kRandomMax` to 1.
    return 2.0 * next_random() / kRandomMax - 1.0;
}

}  // namespace

void add_common_functions(Binding<void>& library) {
    library.function<&abs_impl>("int abs(int value)")
        .function<&fabs_impl>("float fabs(float value)")
        .function<&sgn_impl>("float sgn(float value)")
        .function<&rand_impl>("int rand()")
        .function<&rand2_impl>("int rand2(int min, int max)")
        .function<&randf_impl>("float randf()")
        .function<&rand2f_impl>("float rand2f(float min, float max)")
        .function<&mtof>("float mtof(float value)")
        .function<&ftom>("float ftom(float value)")
        .function<&powtodb>("float powtodb(float value)")
        .function<&rmstodb>("float rmstodb(float value)")
        .function<&dbtopow>("float dbtopow(float value)")
        .function<&dbtorms>("float dbtorms(float value)");
}

}  // namespace murvo
