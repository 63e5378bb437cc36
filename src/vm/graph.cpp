/*
 * Turns the links between units into an order of computation and runs it, one sample at a time or
 * in runs. A walk from the roots lists the units as a pull would finish them, and system_tick
 * follows that list. For runs, the first call after a rebuild derives steps with pointers to their
 * input samples, then groups them into stretches. Each unit's m_current carries its last sample
 * from one call to the next, whichever kind it is.
 */
#include "vm/graph.h"

#include <algorithm>
#include <functional>

namespace murvo {
namespace {

// Raised for each walk, so a stamp left on a unit by an earlier walk needs no clearing.
uint64_t g_walk = 0;

constexpr std::array<float, kMaxRun> kSilence{};

/// Calls `action` with the function that folds a further source into a unit's input.
template <class Action>
void with_operation(int op, Action action) {
    switch (op) {
    case UGEN_OP_SUBTRACT: return action(std::minus<float>());
    case UGEN_OP_MULTIPLY: return action(std::multiplies<float>());
    case UGEN_OP_DIVIDE: return action(std::divides<float>());
    default: return action(std::plus<float>());
    }
}

template <class Operation>
void fold(float* __restrict sum, const float* __restrict samples, size_t count, Operation operation) {
    for (size_t i = 0; i < count; ++i) sum[i] = operation(sum[i], samples[i]);
}

// The first source starts the value whatever its m_valid says; later ones are skipped when theirs
// is false. With subtract and valid sources 5, 2 and 1 the result is 5 - 2 - 1 = 2. Channels are
// averaged and added, whatever m_op is.
float input_sample(const Murvo_UGen& unit) {
    const auto& sources = unit.m_src_list;
    float sum = sources.empty() ? 0.0f : sources[0]->m_current;
    if (sources.size() > 1) {
        with_operation(unit.m_op, [&](auto operation) {
            for (size_t i = 1; i < sources.size(); ++i) {
                if (sources[i]->m_valid) sum = operation(sum, sources[i]->m_current);
            }
        });
    }
    if (unit.m_multi_chan.empty()) return sum;

    float channels = 0;
    for (const Ref<Murvo_UGen>& channel : unit.m_multi_chan) channels += channel->m_current;
    return sum + channels / static_cast<float>(unit.m_multi_chan.size());
}

/// The same over a run. A lone source is used where it lies; anything else is combined into `sum`.
const float* input_run(const Murvo_UGen& unit, const float* const* taps, size_t offset, size_t count,
                       float* sum) {
    const auto& sources = unit.m_src_list;
    const float* first = sources.empty() ? kSilence.data() : taps[0] + offset;
    if (sources.size() <= 1 && unit.m_multi_chan.empty()) return first;

    std::copy_n(first, count, sum);
    with_operation(unit.m_op, [&](auto operation) {
        for (size_t i = 1; i < sources.size(); ++i) {
            if (sources[i]->m_valid) fold(sum, taps[i] + offset, count, operation);
        }
    });
    if (unit.m_multi_chan.empty()) return sum;

    float channels[kMaxRun];
    std::fill_n(channels, count, 0.0f);
    for (size_t i = 0; i < unit.m_multi_chan.size(); ++i) {
        fold(channels, taps[sources.size() + i] + offset, count, std::plus<float>());
    }
    const auto width = static_cast<float>(unit.m_multi_chan.size());
    // Divides after summing, as input_sample does, so that both round alike.
    fold(sum, channels, count, [&](float own, float all) { return own + all / width; });
    return sum;
}

// Below UGEN_OP_STOP the input passes through without tick, gain or pan. A stopped unit, one
// without a tick and one whose tick returns false give silence, and only a tick that ran updates
// m_valid.
[[gnu::always_inline]] inline void render(Murvo_UGen& unit, const float* in, float* out, size_t count,
                                          double now) {
    if (unit.m_op < UGEN_OP_STOP) {
        std::copy_n(in, count, out);
    } else if (unit.m_op > UGEN_OP_STOP && unit.tick &&
               (unit.m_valid = unit.tick(&unit, in, out, count, now))) {
        const float level = unit.m_gain * unit.m_pan;
        for (size_t i = 0; i < count; ++i) out[i] = flush_sample(level * out[i]);
    } else {
        std::fill_n(out, count, 0.0f);
    }
}

/// The `index`th unit that a pull of `unit` goes on to, or null.
Murvo_UGen* pulled_by(const Murvo_UGen& unit, size_t index) {
    if (index < unit.m_src_list.size()) return unit.m_src_list[index];
    index -= unit.m_src_list.size();
    if (index < unit.m_multi_chan.size()) return unit.m_multi_chan[index].get();
    return index == unit.m_multi_chan.size() ? unit.owner : nullptr;
}

// The order has to match input_run's use of the taps. The owner is pulled but is no input.
template <class Action>
void for_each_input(const Murvo_UGen& unit, Action action) {
    for (const Murvo_UGen* source : unit.m_src_list) action(*source);
    for (const Ref<Murvo_UGen>& channel : unit.m_multi_chan) action(*channel);
}

}  // namespace

void UGen_Graph::set_ends(std::vector<Murvo_UGen*> roots, std::vector<Murvo_UGen*> inputs) {
    roots_ = std::move(roots);
    inputs_ = std::move(inputs);
    rebuild();
}

void UGen_Graph::rebuild() {
    version_ = Murvo_UGen::our_link_version;
    planned_ = false;
    pull_order_.clear();
    ++g_walk;
    // Positions count from 1, so that what comes from outside is always ready.
    for (Murvo_UGen* input : inputs_) {
        input->m_walk = g_walk;
        input->m_position = 0;
    }
    for (Murvo_UGen* root : roots_) walk_from(*root);
}

void UGen_Graph::walk_from(Murvo_UGen& root) {
    const auto enter = [&](Murvo_UGen& unit) {
        // Stamping on entry rather than on finish ends a cycle: a unit still on the path is not
        // entered again.
        if (std::exchange(unit.m_walk, g_walk) != g_walk) path_.push_back({&unit, 0});
    };
    enter(root);
    while (!path_.empty()) {
        // `enter` may grow path_ and leave this reference dangling, so `next` advances before that
        // call and nothing reads `visit` after it.
        Visit& visit = path_.back();
        if (Murvo_UGen* next = pulled_by(*visit.unit, visit.next++)) {
            enter(*next);
        } else {
            pull_order_.push_back(visit.unit);
            visit.unit->m_position = static_cast<uint32_t>(pull_order_.size());
            path_.pop_back();
        }
    }
}

void UGen_Graph::plan_steps() {
    steps_.clear();
    taps_.clear();
    for (Murvo_UGen* unit : pull_order_) {
        steps_.push_back({unit, taps_.size()});
        for_each_input(*unit, [&](const Murvo_UGen& input) {
            // An input that finishes earlier is read from index 1, the same sample; a later one,
            // or the unit itself, from index 0, one sample back. If A and B hear each other and A
            // is pulled first, B gets position 1 and A position 2, so B reads A's previous sample.
            const bool ready = input.m_position < unit->m_position;
            taps_.push_back(input.m_current_v.data() + ready);
        });
    }

    // A channel pulls its owner, which then hears that channel one sample late. Unless the channel listens to
    // its owner too this is no loop: the taps keep the delay, and the owner can simply go second.
    for (size_t i = 1; i < steps_.size(); ++i) {
        Murvo_UGen &first = *steps_[i - 1].unit, &second = *steps_[i].unit;
        if (second.owner != &first || std::ranges::count(second.m_src_list, &first)) continue;
        std::swap(steps_[i - 1], steps_[i]);
        // plan_stretches goes by these positions and now sees no feedback here. pull_order_ stays
        // as it was, so system_tick still follows the pull.
        std::swap(first.m_position, second.m_position);
        ++i;
    }
}

// Hearing a position not before its own makes a step open a loop that reaches to that position. If
// the second of five steps hears position 4 and no other link goes back, the stretches are [0, 1)
// in runs, [1, 4) sample by sample and [4, 5) in runs.
void UGen_Graph::plan_stretches() {
    stretches_.clear();
    size_t loop_end = 0;
    for (size_t i = 0; i < steps_.size(); ++i) {
        const bool inside_loop = i < loop_end;
        for_each_input(*steps_[i].unit, [&](const Murvo_UGen& input) {
            loop_end = std::max<size_t>(loop_end, input.m_position);
        });
        const bool feedback = i < loop_end;
        if (inside_loop || (!feedback && !stretches_.empty() && !stretches_.back().feedback)) {
            stretches_.back().end = i + 1;
        } else {
            stretches_.push_back({i, i + 1, feedback});
        }
    }
}

void UGen_Graph::system_tick(double now) {
    update();
    for (Murvo_UGen* unit : pull_order_) {
        const float in = input_sample(*unit);
        render(*unit, &in, &unit->m_current, 1, now);
    }
}

// `count` must be 1 to kMaxRun: `sum` holds no more, and the last sample is read back at the end.
[[gnu::always_inline]] inline void UGen_Graph::compute(const Step& step, size_t offset, size_t count,
                                                       double now) const {
    float sum[kMaxRun];
    const float* in = input_run(*step.unit, taps_.data() + step.first_tap, offset, count, sum);
    float* out = step.unit->m_current_v.data() + 1 + offset;
    render(*step.unit, in, out, count, now);
    step.unit->m_current = out[count - 1];
}

void UGen_Graph::system_tick_v(double now, size_t count) {
    update();
    if (!std::exchange(planned_, true)) {
        plan_steps();
        plan_stretches();
    }
    // All units need their previous sample at index 0 before any step runs, since a delayed tap
    // may read a unit that is computed later.
    for (const Step& step : steps_) step.unit->m_current_v[0] = step.unit->m_current;

    for (const Stretch& stretch : stretches_) {
        const std::span steps(&steps_[stretch.begin], stretch.end - stretch.begin);
        if (stretch.feedback) {
            for (size_t i = 0; i < count; ++i) {
                for (const Step& step : steps) compute(step, i, 1, now + static_cast<double>(i));
            }
        } else {
            for (const Step& step : steps) compute(step, 0, count, now);
        }
    }
}

}  // namespace murvo
