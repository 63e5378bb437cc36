#include "lib/math_library.h"

#include "base/murvo_errmsg.h"
#include "frontend/murvo_lookup.h"
#include "lib/common_functions.h"
#include "ugen/util_math.h"

namespace murvo {
namespace {

/// Converts as many pairs as both arrays hold, and cuts the target to that size.
int convert_pairs(const char* function, Murvo_Array16* from, Murvo_Array16* to, auto convert) {
    if (!from || !to) {
        EM_log(LOG_WARNING, "Math.%s( ... ) was given one or more NULL arrays...", function);
        return 0;
    }
    const int count = to->set_size(std::min(from->size(), to->size()));
    for (int i = 0; i < count; ++i) {
        const auto [first, second] = convert(from->m_vector[i].re, from->m_vector[i].im);
        to->m_vector[i] = {first, second};
    }
    return count;
}

int rtop_impl(Murvo_Array16* from, Murvo_Array16* to) {
    return convert_pairs("rtop", from, to, [](double re, double im) {
        return Polar{std::hypot(re, im), std::atan2(im, re)};
    });
}

int ptor_impl(Murvo_Array16* from, Murvo_Array16* to) {
    return convert_pairs("ptor", from, to, [](double modulus, double phase) {
        return to_complex({modulus, phase});
    });
}

void add_real_functions(Binding<void>& math) {
    math.function("float sin(float x)", [](double x) { return std::sin(x); })
        .function("float cos(float x)", [](double x) { return std::cos(x); })
        .function("float tan(float x)", [](double x) { return std::tan(x); })
        .function("float asin(float x)", [](double x) { return std::asin(x); })
        .function("float acos(float x)", [](double x) { return std::acos(x); })
        .function("float atan(float x)", [](double x) { return std::atan(x); })
        .function("float atan2(float y, float x)", [](double y, double x) { return std::atan2(y, x); })
        .function("float sinh(float x)", [](double x) { return std::sinh(x); })
        .function("float cosh(float x)", [](double x) { return std::cosh(x); })
        .function("float tanh(float x)", [](double x) { return std::tanh(x); })
        .function("float hypot(float x, float y)", [](double x, double y) { return std::hypot(x, y); })
        .function("float pow(float x, float y)", [](double x, double y) { return std::pow(x, y); })
        .function("float sqrt(float x)", [](double x) { return std::sqrt(x); })
        .function("float exp(float x)", [](double x) { return std::exp(x); })
        .function("float log(float x)", [](double x) { return std::log(x); })
        .function("float log10(float x)", [](double x) { return std::log10(x); })
        .function("float log2(float x)", [](double x) { return std::log(x) / std::numbers::ln2; })
        .function("float floor(float x)", [](double x) { return std::floor(x); })
        .function("float ceil(float x)", [](double x) { return std::ceil(x); })
        .function("float round(float x)", [](double x) { return std::round(x); })
        .function("float trunc(float x)", [](double x) { return std::trunc(x); })
        .function("float fmod(float x, float y)", [](double x, double y) { return std::fmod(x, y); })
        .function("float remainder(float x, float y)",
                  [](double x, double y) { return std::remainder(x, y); })
        .function("float min(float x, float y)", [](double x, double y) { return x < y ? x : y; })
        .function("float max(float x, float y)", [](double x, double y) { return x > y ? x : y; })
        .function("int isinf(float x)", [](double x) { return std::isinf(x); })
        .function("int isnan(float x)", [](double x) { return std::isnan(x); })
        .function<&nextpow2>("int nextpow2(int n)")
        .function<&ensurepow2>("int ensurePow2(int n)");
}

void add_complex_functions(Binding<void>& math) {
    math.function("float re(complex value)", [](Complex value) { return value.re; })
        .function("float im(complex value)", [](Complex value) { return value.im; })
        .function("float mag(polar value)", [](Polar value) { return value.modulus; })
        .function("float phase(polar value)", [](Polar value) { return value.phase; })
        .function<&rtop_impl>("int rtop(complex[] from, polar[] to)")
        .function<&ptor_impl>("int ptor(polar[] from, complex[] to)");
}

void add_constants(Binding<void>& math) {
    using Limits = std::numeric_limits<double>;
    math.constant("PI", kPi)
        .constant("TWO_PI", kTwoPi)
        .constant("E", std::numbers::e)
        .constant("e", std::numbers::e)
        .constant("FLOAT_MAX", Limits::max())
        .constant("FLOAT_MIN_MAG", Limits::min())
        .constant("INT_MAX", std::numeric_limits<int32_t>::max())
        .constant("INFINITY", Limits::infinity());
}

/// One variable under four names.
void add_imaginary_unit(Murvo_DL_Query* query) {
    static Slot unit[kSlots<Complex>];
    store(unit, Complex{0, 1});
    for (const char* name : {"I", "i", "J", "j"}) query->add_svar(query, "complex", name, true, unit);
}

}  // namespace

bool libmath_query(Murvo_DL_Query* query) {
    query->setname(query, "Math");
    type_engine_register_deprecate(*Murvo_Env::instance(), "math", "Math");
    return declare_library(query, "Math")
        .with(add_common_functions)
        .with(add_real_functions)
        .with(add_complex_functions)
        .with(add_constants)
        .with([query](Binding<void>&) { add_imaginary_unit(query); })
        .end();
}

}  // namespace murvo
