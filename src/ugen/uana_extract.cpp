#include "ugen/uana_extract.h"

#include "base/murvo_errmsg.h"
#include "compiler/binding.h"
#include "ugen/analysis/blobs.h"
#include "ugen/analysis/correlation.h"
#include "ugen/analysis/features.h"

#include <cmath>

namespace murvo {
namespace {

/// An analyzer without audio output; that of `UAna` passes its input on.
struct Silent {
    float tick() { return 0; }
    bool pmsg(std::string_view) const { return true; }
};

class FeatureCollector : public Silent {
public:
    void tock(Murvo_UAna& unit, Murvo_UAnaBlobProxy& blob) {
        double total = 0;
        for (size_t i = 0; const auto values = incoming_values(unit, i); ++i) total += values->size();
        gathered_.set_size(saturate(total));
        auto next = gathered_.m_vector.begin();
        for (size_t i = 0; const auto values = incoming_values(unit, i); ++i) {
            next = std::ranges::copy(*values, next).out;
        }
        if (Murvo_Array8* values = blob.fvals()) values->m_vector.swap(gathered_.m_vector);
    }

private:
    /// Apart from the blob, since a collector may be one of its own inputs.
    Murvo_Array8 gathered_;
};

/// Makes the blob one number: the measure of the first input, or 0 when there is none.
void publish(const Murvo_UAna& unit, Murvo_UAnaBlobProxy& blob, auto measure) {
    const auto frame = incoming_values(unit);
    set_values(blob, std::array{frame ? measure(*frame) : 0.0});
}

/// A measure that needs no settings and no memory.
template <double (*measure)(Values), class Audio = Silent>
struct Feature : Audio {
    void tock(Murvo_UAna& unit, Murvo_UAnaBlobProxy& blob) { publish(unit, blob, measure); }
    static double compute(Murvo_Array8& input) { return measure(input.m_vector); }
};

template <class State>
bool declare_feature(Murvo_Env& env, std::string_view name) {
    return declare_uana<State>(env, name)
        .template function<&State::compute>("float compute(float[] input)")
        .end();
}

struct Flux : Flux_Data, Silent {
    void tock(Murvo_UAna& unit, Murvo_UAnaBlobProxy& blob) {
        publish(unit, blob, [this](Values frame) { return next(frame); });
    }

    static double compute(Murvo_Array8& lhs, Murvo_Array8& rhs) {
        return compute_and_keep(lhs, rhs, nullptr);
    }

    /// `kept` receives a copy of `lhs`, to be the next call's `rhs`.
    static double compute_and_keep(Murvo_Array8& lhs, Murvo_Array8& rhs, Murvo_Array8* kept) {
        if (lhs.size() != rhs.size()) {
            EM_error3("(via Flux): compute() expects two arrays of equal size");
            return 0;
        }
        const double flux = compute_flux(lhs.m_vector, rhs.m_vector);
        if (kept) kept->m_vector = lhs.m_vector;
        return flux;
    }
};

bool declare_flux(Murvo_Env& env) {
    return declare_uana<Flux>(env, "Flux")
        .method<&Flux::reset>("void reset()")
        .function<&Flux::compute>("float compute(float[] lhs, float[] rhs)")
        .function<&Flux::compute_and_keep>("float compute(float[] lhs, float[] rhs, float[] diff)")
        .end();
}

struct RollOff : Silent {
    /// A fraction that is not a number is kept: the walk then reaches no threshold and reports the whole
    /// frame.
    void setFraction(double value) { fraction = std::isnan(value) ? value : limit(value, 0, 1); }

    void tock(Murvo_UAna& unit, Murvo_UAnaBlobProxy& blob) {
        publish(unit, blob, [this](Values frame) { return compute_rolloff(frame, fraction); });
    }

    static double compute(Murvo_Array8& input, double fraction) {
        return compute_rolloff(input.m_vector, fraction);
    }

    double fraction = 0.85;
};

bool declare_rolloff(Murvo_Env& env) {
    return declare_uana<RollOff>(env, "RollOff")
        .control<&RollOff::setFraction, &RollOff::fraction>("percent")
        .function<&RollOff::compute>("float compute(float[] input, float percent)")
        .end();
}

/// Correlates the first input with input number `Other`.
template <size_t Other>
struct Correlator : Corr_Object, Silent {
    void tock(Murvo_UAna& unit, Murvo_UAnaBlobProxy& blob) {
        const auto f = incoming_values(unit), g = incoming_values(unit, Other);
        set_values(blob, g ? compute_corr(*f, *g) : std::span<const float>());
    }
};

// Scripts get null from these two; the result is in the last argument.

void XCorr_compute(Murvo_Array8& f, Murvo_Array8& g, bool normalize, Murvo_Array8& result) {
    Corr_Object& workspace = Corr_Object::ourCorr();
    workspace.setNormalize(normalize);
    copy_into(result, workspace.compute_corr(f.m_vector, g.m_vector));
}

void AutoCorr_compute(Murvo_Array8& input, bool normalize, Murvo_Array8& result) {
    XCorr_compute(input, input, normalize, result);
}

bool declare_correlators(Murvo_Env& env) {
    return declare_uana<Correlator<0>>(env, "AutoCorr")
               .control<&Corr_Object::setNormalize, &Corr_Object::normalize>("normalize")
               .function<&AutoCorr_compute>("float[] compute(float[] input, int normalize, float[] output)")
               .end() &&
           declare_uana<Correlator<1>>(env, "XCorr")
               .control<&Corr_Object::setNormalize, &Corr_Object::normalize>("normalize")
               .function<&XCorr_compute>("float[] compute(float[] f, float[] g, int normalize, float[] y)")
               .end();
}

}  // namespace

bool extract_query(Murvo_DL_Query*) {
    Murvo_Env& env = *Murvo_Env::instance();
    return declare_uana<FeatureCollector>(env, "FeatureCollector").end() &&
           declare_feature<Feature<compute_centroid>>(env, "Centroid") && declare_flux(env) &&
           declare_feature<Feature<compute_rms>>(env, "RMS") && declare_rolloff(env) &&
           declare_correlators(env) &&
           declare_feature<Feature<compute_zerox, CrossingDetector>>(env, "ZeroX");
}

}  // namespace murvo
