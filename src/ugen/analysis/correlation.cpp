#include "ugen/analysis/correlation.h"

#include <algorithm>
#include <bit>

#include "base/murvo_errmsg.h"
#include "ugen/analysis/sample_rings.h"
#include "ugen/util_xforms.h"

namespace murvo {

namespace {

constexpr size_t kMinLength = 1024;

/// Up to this many products, summing them costs less than the transforms.
constexpr size_t kMaxDirectProducts = 4096;

/// The sum of the squares in the packed spectrum of `frame`, padded to `length`. That spectrum has half of
/// the bins and both ends, so by Parseval's theorem no transform is needed.
double spectral_energy(std::span<const double> frame, size_t length) {
    double squares = 0, lowest_bin = 0, highest_bin = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        squares += frame[i] * frame[i];
        lowest_bin += frame[i];
        highest_bin += i % 2 == 0 ? frame[i] : -frame[i];
    }
    return (squares + (lowest_bin * lowest_bin + highest_bin * highest_bin) / length) / (2 * length);
}

void xcorr_normalize(std::span<float> result, std::span<const double> f, std::span<const double> g) {
    const double energy = 1e-6 + spectral_energy(f, result.size()) + spectral_energy(g, result.size());
    for (float& value : result) value /= static_cast<float>(energy);
}

}  // namespace

Corr_Object::Corr_Object() {
    allocate(kMinLength);
}

Corr_Object& Corr_Object::ourCorr() {
    static Corr_Object& shared = *new Corr_Object;
    return shared;
}

std::span<const float> Corr_Object::compute_corr(std::span<const double> f, std::span<const double> g) {
    if (f.empty() || g.empty()) return {};
    const size_t count = f.size() + g.size() - 1;
    if (!allocate(std::bit_ceil(count))) return {};
    std::ranges::copy(f, f_.begin());
    std::ranges::copy(g, g_.begin());
    if (f.size() * g.size() <= kMaxDirectProducts) {
        xcorr_direct(f.size(), g.size());
    } else {
        xcorr_fft(f.data() == g.data() && f.size() == g.size());
    }
    if (normalize_) xcorr_normalize(result_, f, g);
    return {result_.data(), count};
}

bool Corr_Object::allocate(size_t needed) {
    EM_log(LOG_FINE, "Corr resizing to %zu-element buffers...", needed);
    const size_t length = std::max(needed, kMinLength);
    if (allocate_samples(f_, length) && allocate_samples(g_, length) && allocate_samples(result_, length)) {
        return true;
    }
    print_err("[murvo]: Corr failed to allocate %zu-element buffer(s)...", needed);
    return false;
}

void Corr_Object::xcorr_direct(size_t f_size, size_t g_size) {
    const size_t length = result_.size();
    for (size_t t = 0; t < f_size; ++t) {
        const float weight = f_[t] / length;
        for (size_t u = 0; u < g_size; ++u) result_[(u - t) & (length - 1)] += weight * g_[u];
    }
}

void Corr_Object::xcorr_fft(bool same_operands) {
    const size_t points = result_.size() / 2;
    rfft(f_.data(), points, true);
    if (!same_operands) rfft(g_.data(), points, true);
    const std::vector<float>& f = f_;
    const std::vector<float>& g = same_operands ? f_ : g_;

    // The first pair is not a complex number but the two real ends of the spectrum.
    result_[0] = f[0] * g[0];
    result_[1] = f[1] * g[1];
    for (size_t re = 2, im = 3; re < result_.size(); re += 2, im += 2) {
        result_[re] = f[re] * g[re] + f[im] * g[im];
        result_[im] = f[re] * g[im] - f[im] * g[re];
    }
    rfft(result_.data(), points, false);
}

}  // namespace murvo
