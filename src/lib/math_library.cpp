/*
 * Builds the script module "Math" by pairing C++ functions and values with the declarations that
 * scripts see. `libmath_query` names the module and passes one `Binding` through helpers that add
 * the real functions, the complex and polar ones, and the constants. Most of the bound functions
 * are thin wrappers over the standard library in double precision, while the two array conversions
 * share `convert_pairs`. The imaginary unit is added to the query itself rather than through the
 * binding.
 */
#include "lib/math_library.h"

#include "base/murvo_errmsg.h"
#include "frontend/murvo_lookup.h"
#include "lib/common_functions.h"
#include "ugen/util_math.h"

namespace murvo {
namespace {

// clang-format off
double sin_impl(double x) { return std::sin(x); }
double cos_impl(double x) { return std::cos(x); }
double tan_impl(double x) { return std::tan(x); }
double asin_impl(double x) { return std::asin(x); }
double acos_impl(double x) { return std::acos(x); }
double atan_impl(double x) { return std::atan(x); }
double atan2_impl(double y, double x) { return std::atan2(y, x); }
double sinh_impl(double x) { return std::sinh(x); }
double cosh_impl(double x) { return std::cosh(x); }
double tanh_impl(double x) { return std::tanh(x); }
double hypot_impl(double x, double y) { return std::hypot(x, y); }
double pow_impl(double x, double y) { return std::pow(x, y); }
double sqrt_impl(double x) { return std::sqrt(x); }
double exp_impl(double x) { return std::exp(x); }
double log_impl(double x) { return std::log(x); }
double log10_impl(double x) { return std::log10(x); }
// Goes through the natural logarithm, so 0 gives minus infinity and a negative number gives NaN.
double log2_impl(double x) { return std::log(x) / std::numbers::ln2; }
double floor_impl(double x) { return std::floor(x); }
double ceil_impl(double x) { return std::ceil(x); }
// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
double round_impl(double x) { return std::round(x); }
double trunc_impl(double x) { return std::trunc(x); }
// The result takes the sign of `x`: fmod(5, 3) is 2, whereas `remainder_impl` rounds the quotient
// 5/3 to 2 and so gives -1.
double fmod_impl(double x, double y) { return std::fmod(x, y); }
double remainder_impl(double x, double y) { return std::remainder(x, y); }
// A comparison with NaN is false, so `y` comes back when either argument is NaN: min(NaN, 1) is 1,
// but min(1, NaN) is NaN. `max_impl` follows the same rule.
double min_impl(double x, double y) { return x < y ? x : y; }
double max_impl(double x, double y) { return x > y ? x : y; }
bool isinf_impl(double x) { return std::isinf(x); }
bool isnan_impl(double x) { return std::isnan(x); }

double re_impl(Complex value) { return value.re; }
double im_impl(Complex value) { return value.im; }
double modulus_impl(Polar value) { return value.modulus; }
double phase_impl(Polar value) { return value.phase; }
// clang-format on

/// Converts as many pairs as both arrays hold, and cuts the target to that size.
int convert_pairs(const char* function, Murvo_Array16* from, Murvo_Array16* to, auto convert) {
    if (!from || !to) {
        EM_log(LOG_WARNING, "Math.%s( ... ) was given one or more NULL arrays...", function);
        return 0;
    }
    // With 5 pairs in `from` and 3 in `to`, 3 are converted; with 2 and 8, the target shrinks to
    // 2.
    const int count = to->set_size(std::min(from->size(), to->size()));
    for (int i = 0; i < count; ++i) {
        // Both results are computed before the element is written, so the same array may be source
        // and target. A polar pair uses the same two fields, with the modulus in `re` and the
        // phase in `im`.
        const auto [first, second] = convert(from->m_vector[i].re, from->m_vector[i].im);
        to->m_vector[i] = {first, second};
    }
    return count;
}

// `atan2` keeps the quadrant, which a plain quotient would lose: (3, 4) becomes modulus 5 and
// phase about 0.927, and (-1, 0) becomes modulus 1 and phase pi.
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

// The standard functions are overloaded, so their bare names cannot serve as template arguments;
// each wrapper supplies one unambiguous address. A script's float is a double here, and the two
// bool tests are declared as int.
void add_real_functions(Binding<void>& math) {
    math.function<&sin_impl>("float sin(float x)")
        .function<&cos_impl>("float cos(float x)")
        .function<&tan_impl>("float tan(float x)")
        .function<&asin_impl>("float asin(float x)")
        .function<&acos_impl>("float acos(float x)")
        .function<&atan_impl>("float atan(float x)")
        .function<&atan2_impl>("float atan2(float y, float x)")
        .function<&sinh_impl>("float sinh(float x)")
        .function<&cosh_impl>("float cosh(float x)")
        .function<&tanh_impl>("float tanh(float x)")
        .function<&hypot_impl>("float hypot(float x, float y)")
        .function<&pow_impl>("float pow(float x, float y)")
        .function<&sqrt_impl>("float sqrt(float x)")
        .function<&exp_impl>("float exp(float x)")
        .function<&log_impl>("float log(float x)")
        .function<&log10_impl>("float log10(float x)")
        .function<&log2_impl>("float log2(float x)")
        .function<&floor_impl>("float floor(float x)")
        .function<&ceil_impl>("float ceil(float x)")
        .function<&round_impl>("float round(float x)")
        .function<&trunc_impl>("float trunc(float x)")
        .function<&fmod_impl>("float fmod(float x, float y)")
        .function<&remainder_impl>("float remainder(float x, float y)")
        .function<&min_impl>("float min(float x, float y)")
        .function<&max_impl>("float max(float x, float y)")
        .function<&isinf_impl>("int isinf(float x)")
        .function<&isnan_impl>("int isnan(float x)")
        .function<&nextpow2>("int nextpow2(int n)")
        .function<&ensurepow2>("int ensurePow2(int n)");
}

void add_complex_functions(Binding<void>& math) {
    math.function<&re_impl>("float re(complex value)")
        .function<&im_impl>("float im(complex value)")
        .function<&modulus_impl>("float mag(polar value)")
        .function<&phase_impl>("float phase(polar value)")
        .function<&rtop_impl>("int rtop(complex[] from, polar[] to)")
        .function<&ptor_impl>("int ptor(polar[] from, complex[] to)");
}

void add_constants(Binding<void>& math) {
    using Limits = std::numeric_limits<double>;
    // `Limits::min()` is the smallest positive normal double, about 2.2e-308, not the most
    // negative value; that one is -FLOAT_MAX. INT_MAX is 2147483647, from the fixed 32-bit type.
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
    // Static, because the address is handed to the query and must stay valid after this function
    // returns.
    static Slot unit[kSlots<Complex>];
    store(unit, Complex{0, 1});
    for (const char* name : {"I", "i", "J", "j"}) query->add_svar(query, "complex", name, true, unit);
}

}  // namespace

bool libmath_query(Murvo_DL_Query* query) {
    query->setname(query, "Math");
    type_engine_register_deprecate(*Murvo_Env::instance(), "math", "Math");
    // The last step captures `query`, since `add_svar` is called on the query and the binding it
    // receives has no part in it.
    return declare_library(query, "Math")
        .with(add_common_functions)
        .with(add_real_functions)
        .with(add_complex_functions)
        .with(add_constants)
        .with([query](Binding<void>&) { add_imaginary_unit(query); })
        .end();
}

}  // namespace murvo
