// A box's signal chain: built on the main thread, run on the audio thread.

#include <algorithm>
#include <thread>

#include "platform/max/box.h"

namespace murvo::max {

void z_dsp_setup(t_pxobject* object, int inlets) {
    object->box->cords_.assign(inlets, 0);
}

// Taking the chain's lock waits for a vector in progress, and process then finds nothing to run.
void z_dsp_free(t_pxobject* object) {
    object->box->clear_chain();
}

// Each entry is a routine's address followed by its arguments, so one with 3 arguments takes 4
// places. No lock is taken here, because build_chain holds it while "dsp" is answered.
void dsp_addv(PerformRoutine routine, std::span<const intptr_t> arguments) {
    // By custom the first argument is the object.
    std::vector<intptr_t>& chain = reinterpret_cast<t_object*>(arguments[0])->box->chain_;
    chain.push_back(reinterpret_cast<intptr_t>(routine));
    chain.insert(chain.end(), arguments.begin(), arguments.end());
}

void Box::set_disabled(bool disabled) {
    const std::scoped_lock lock(chain_mutex_);
    if (type_.makes_signals) static_cast<t_pxobject*>(object_)->disabled = disabled;
}

void Box::build_chain(int rate, int vector_size) {
    if (!type_.makes_signals) return;
    const std::scoped_lock lock(chain_mutex_);
    const int signal_outlets = static_cast<int>(std::ranges::count_if(outlets_, &t_outlet::is_signal));
    chain_.clear();
    // Inlet i and signal outlet i share vector i: 2 inlets and 1 outlet get vectors 0, 1 and 0.
    // The chain may keep these sample pointers, so the vectors must not be resized while it
    // stands.
    vectors_.assign(std::max({inlets(), signal_outlets, kChannels}), std::vector<float>(vector_size));

    std::vector<t_signal> signals;
    for (const int count : {inlets(), signal_outlets}) {
        for (int i = 0; i < count; ++i) {
            signals.push_back({vectors_[i].data(), vector_size, static_cast<float>(rate)});
        }
    }
    std::vector<int16_t> cords = cords_;
    // Each signal outlet is reported as having one cord.
    cords.resize(signals.size(), 1);
    notify("dsp", signals.data(), static_cast<const int16_t*>(cords.data()));
}

void Box::clear_chain() {
    const std::scoped_lock lock(chain_mutex_);
    chain_.clear();
}

void Box::process(std::span<float> frames) {
    // The audio thread never waits: while the chain is being changed, it puts out silence. The
    // test for an empty chain must precede the use of vectors_[0], which exists only once a chain
    // has been built.
    const std::unique_lock lock(chain_mutex_, std::try_to_lock);
    if (!lock || chain_.empty() || frames.size() != kChannels * vectors_[0].size()) {
        std::ranges::fill(frames, 0.0f);
        return;
    }
    for (size_t i = 0; i < frames.size(); ++i) vectors_[i % kChannels][i / kChannels] = frames[i];
    // The count is odd while routines run and even otherwise, which vector_ends_within relies on.
    ++chain_steps_;
    for (const intptr_t* next = chain_.data(); next != chain_.data() + chain_.size();) {
        next = reinterpret_cast<PerformRoutine>(*next)(next + 1);
    }
    ++chain_steps_;
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = vectors_[i % kChannels][i / kChannels];
}

bool Box::vector_ends_within(std::chrono::milliseconds time) const {
    constexpr std::chrono::milliseconds kPause{1};
    const auto deadline = std::chrono::steady_clock::now() + time;
    // One reading is enough: if it was 7, then 8 or 9 shows that the vector has ended, even if
    // another has begun.
    for (const uint64_t steps = chain_steps_; steps % 2 == 1 && chain_steps_ == steps;) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPause);
    }
    return true;
}

}  // namespace murvo::max
