/*
 * Moves samples between rings, frames and transforms. The analyzer fills the frame from its ring
 * or from the caller, applies the window and calls compute; the synthesizer loads values, calls
 * compute, applies the window and adds the frame to its ring. Derived classes plug in through
 * allocate and compute.
 */
#include "ugen/analysis/framing.h"

#include <algorithm>

#include "base/murvo_errmsg.h"
#include "ugen/util_xforms.h"

namespace murvo {

// Derived classes may override allocate, so a failure clears the frame here; the resulting size 0
// is what ready tests. The ring is refitted only after success.
bool Framing::resize(size_t size) {
    if (!allocate(size)) {
        frame_.clear();
        return false;
    }
    fitRing();
    return true;
}

bool Framing::allocate(size_t size) {
    if (allocateFrame(size)) return true;
    print_err("[murvo]: %s failed to allocate %zu buffer...\n", name_, size);
    return false;
}

bool Framing::allocateFrame(size_t size) {
    EM_log(LOG_FINE, "%s resize %zu -> %zu", name_, frame_.size(), size);
    return allocate_samples(frame_, size);
}

bool Framing::window(std::span<const double> shape) {
    const bool allocated = allocate_samples(window_, shape.size());
    if (!allocated) print_err("[murvo]: %s failed to allocate %zuxSAMPLE window...\n", name_, size());
    // After a failed allocation window_ is empty, so nothing is copied and windowSize falls back
    // to the frame's size, which the ring then follows.
    std::copy_n(shape.begin(), window_.size(), window_.begin());
    fitRing();
    return allocated;
}

bool Framing::ready() const {
    if (frame_.empty()) print_err("[murvo]: %s failure due to NULL buffer...\n", name_);
    return !frame_.empty();
}

void Framing::load(std::span<const double> values) {
    const auto rest = std::copy_n(values.begin(), std::min(values.size(), size()), frame_.begin());
    std::fill(rest, frame_.end(), 0.0f);
}

void Framing::shape() {
    if (window_.empty()) return;
    // A window of 256 in a frame of 512 shapes the first half and zeroes the rest; one of 1024 has
    // only its first 512 values used.
    const size_t length = std::min(window_.size(), size());
    apply_window(frame_.data(), window_.data(), length);
    std::fill(frame_.begin() + length, frame_.end(), 0.0f);
}

void FrameAnalyzer::transform() {
    if (!ready()) return;
    accum_.get(frame_.data(), size());
    shape();
    compute();
}

void FrameAnalyzer::transform(std::span<const double> samples) {
    if (!ready()) return;
    load(samples);
    shape();
    compute();
}

void FrameSynthesizer::transform(std::span<const double> values) {
    if (!makeRoom(values.size())) return;
    load(values);
    play();
}

void FrameSynthesizer::transform(std::span<const Complex> pairs) {
    if (!makeRoom(2 * pairs.size())) return;
    auto next = frame_.begin();
    for (const Complex& pair : pairs) {
        *next++ = static_cast<float>(pair.re);
        *next++ = static_cast<float>(pair.im);
    }
    std::fill(next, frame_.end(), 0.0f);
    play();
}

void FrameSynthesizer::rest() {
    load({});
}

// The frame grows but never shrinks for its input: 300 values leave a size of 512 alone. When
// growing fails, ready reports the empty frame and the caller stops.
bool FrameSynthesizer::makeRoom(size_t values) {
    if (values > size()) resize(values);
    return ready();
}

void FrameSynthesizer::play() {
    // The window comes after the transform here, because it shapes the samples that compute
    // produces, not the values loaded.
    compute();
    shape();
    deccum_.put(frame_.data(), size());
}

}  // namespace murvo
