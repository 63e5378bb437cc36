// What passes between the patch and the engine while it plays: audio, bangs, lists and inlet values.

#include <algorithm>
#include <bit>

#include "max/murvo_object.h"

namespace murvo::max {
namespace {

/// The engine halts for good when its last shred ends.
constexpr char kKeepAliveScript[] = "9999.0::second => now;";

void murvo_dobangout(t_murvo* x, t_symbol*, Atoms) {
    outlet_bang(x->info_outlet);
}

void send_info(t_murvo* x) {
    const EngineCopy& engine = x->engine;
    const bool bang = engine.check_bang_fn && engine.check_bang_fn() == 1;
    if (const int count = engine.check_vals_fn ? engine.check_vals_fn(x->vals.data()) : 0; count > 0) {
        for (int i = 0; i < count; ++i) x->val_list[i] = std::bit_cast<float>(x->vals[i]);
        outlet_list(x->info_outlet, Atoms(x->val_list).first(count));
    }
    // Only now, so that however quick the main thread is, the bang comes after the list.
    if (bang) defer_low(x, murvo_dobangout, nullptr, {});
}

/// The arguments are the object, the vector of each inlet, that of each signal outlet, and the frame count.
const intptr_t* murvo_perform(const intptr_t* arguments) {
    auto* x = reinterpret_cast<t_murvo*>(arguments[0]);
    const intptr_t* inlets = arguments + 1;
    const intptr_t* outlets = inlets + x->num_ins + x->num_valins;
    const intptr_t frames = outlets[x->num_outs];
    const intptr_t* end = outlets + x->num_outs + 1;
    if (x->disabled) return end;

    // All input is taken before any output is written, as inlets and outlets may share their vectors.
    std::ranges::fill(x->ibuf, 0.0f);
    if (x->engine.pull_cb2_fn) {
        for (int channel = 0; channel < x->num_ins; ++channel) {
            if (!x->connected[channel]) continue;
            const auto* in = reinterpret_cast<const float*>(inlets[channel]);
            for (intptr_t i = 0; i < frames; ++i) x->ibuf[i * x->num_ins + channel] = in[i];
        }
        x->engine.pull_cb2_fn(reinterpret_cast<char*>(x->ibuf.data()), x->vecsize);
    }
    for (int channel = 0; channel < x->num_outs; ++channel) {
        auto* out = reinterpret_cast<float*>(outlets[channel]);
        for (intptr_t i = 0; i < frames; ++i) out[i] = x->ibuf[i * x->num_outs + channel];
    }
    send_info(x);
    return end;
}

void set_inlet_value(t_murvo* x, float value) {
    if (x->engine.inlet_set_fn) x->engine.inlet_set_fn(x->inlet - x->num_ins + 1, value, x->num_valins);
}

}  // namespace

void murvo_dsp(t_murvo* x, t_signal* signals, const int16_t* counts) {
    const int inlets = x->num_ins + x->num_valins;
    x->sr = signals[0].rate;
    x->vecsize = signals[0].frames;
    x->ibuf.resize(x->vecsize * x->num_outs);
    std::copy_n(counts, inlets, x->connected.begin());

    std::vector<intptr_t> arguments = {reinterpret_cast<intptr_t>(x)};
    for (const t_signal& signal : std::span(signals, inlets + x->num_outs)) {
        arguments.push_back(reinterpret_cast<intptr_t>(signal.samples));
    }
    arguments.push_back(x->vecsize);
    dsp_addv(murvo_perform, arguments);

    EngineCopy& engine = x->engine;
    engine.bind(EngineCopy::Occasion::kStart);
    if (engine.murvomain_fn) engine.murvomain_fn(x->vecsize, static_cast<int>(x->sr));
    if (engine.parse_score_fn && engine.parse_score_fn(kKeepAliveScript) != 0) {
        error("problem parsing Murvo 'keepalive' script");
    }
}

void murvo_int(t_murvo* x, long number) {
    if (x->inlet >= x->num_ins) return set_inlet_value(x, static_cast<float>(number));
    post("murvo~: received int number %ld at inlet %d, but not using it", number, x->inlet);
}

void murvo_float(t_murvo* x, double number) {
    if (x->inlet >= x->num_ins) return set_inlet_value(x, static_cast<float>(number));
    post("murvo~: received float number %f at inlet %d, but not using it", number, x->inlet);
}

}  // namespace murvo::max
