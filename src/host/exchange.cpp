/*
 * Passes bangs and numbers between scripts and the host. What scripts send gathers in plain
 * variables until the host collects and resets it through `check_bang` and `check_vals`, all on
 * the audio thread. Inlet numbers go the other way through atomics, because `inlet_set` may run on
 * any thread.
 */
#include "host/exchange.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <utility>

#include "base/murvo_errmsg.h"
#include "compiler/binding.h"
#include "frontend/murvo_env.h"
#include "host/entry.h"
#include "host/exception_guard.h"

namespace murvo {
namespace {

constexpr int kMostValues = 1000;
constexpr int kInlets = 20;

// What scripts have sent during this block. It belongs to the audio thread.
bool bang_ready = false;
int vals_ready = 0;
std::array<float, kMostValues> maxmsp_vals;

/// Written by whichever thread the host delivers numbers on.
std::array<std::atomic<float>, kInlets> inletvals;

bool is_inlet(int number) {
    return number >= 1 && number <= kInlets;
}

double bangout(Murvo_Object&, double) {
    bang_ready = true;
    return 0;
}

double floatout(Murvo_Object&, double value) {
    // The count stops at 1000, which keeps the index inside the array. The first value makes it 1
    // and lands in slot 0; the 1001st leaves it at 1000 and overwrites slot 999.
    vals_ready = std::min(vals_ready + 1, kMostValues);
    maxmsp_vals[vals_ready - 1] = static_cast<float>(value);
    if (vals_ready == kMostValues) {
        print_err(
            "ruh roh! only 1000 vals allowed for each max/msp vector!\n"
            "   I will overwrite the last element until the next vector...\n");
    }
    return 0;
}

double inletval(Murvo_Object&, int inlet) {
    // Relaxed order is enough, as each number stands alone and no other data is published with it.
    // An inlet outside 1 to 20 reads as 0.
    return is_inlet(inlet) ? inletvals[inlet - 1].load(std::memory_order_relaxed) : 0;
}

bool store_inlet(int inlet, float value, int declared_inlets) {
    // Inlet 3 with 2 declared prints the message, while inlet 0, or 21 with 21 declared, is
    // refused without one.
    if (inlet > declared_inlets) {
        print_err(
            "You asked for a value from inlet #%d, but you have only declared %d inlets on the [murvo~] "
            "object.\n",
            inlet, declared_inlets);
        return false;
    }
    if (!is_inlet(inlet)) return false;
    inletvals[inlet - 1].store(value, std::memory_order_relaxed);
    return true;
}

}  // namespace

bool maxmsp_query(Murvo_DL_Query*) {
    Murvo_Env& env = *Murvo_Env::instance();
    return declare_ugen(env, "MaxBang").method<bangout>("float bangout(float bangout)").end() &&
           declare_ugen(env, "MaxMessage").method<floatout>("float floatout(float value)").end() &&
           declare_ugen(env, "MaxInlet").method<inletval>("float inletval(int value)").end();
}

}  // namespace murvo

using namespace murvo;

int check_bang() {
    return std::exchange(bang_ready, false);
}

int check_vals(int* values) {
    // Without a destination the values wait for the next call.
    if (!values || vals_ready < 1) return 0;
    // The host takes each float's bits in an int.
    std::memcpy(values, maxmsp_vals.data(), vals_ready * sizeof(float));
    // Resetting the count makes the next value start again at slot 0.
    return std::exchange(vals_ready, 0);
}

int inlet_set(int inlet, float value, int declared_inlets) {
    return succeeds([&] { return store_inlet(inlet, value, declared_inlets); });
}
