// The entry functions that start the engine, pull its audio and give it scripts.

#include "host/entry.h"

#include <algorithm>

#include "base/murvo_errmsg.h"
#include "host/audio/digitalio.h"
#include "host/engine.h"
#include "host/exception_guard.h"

namespace murvo {
namespace {

constexpr uint32_t kChannels = 2;
constexpr uint32_t kBuffers = 8;
/// Far beyond any host's signal vector, and a block of it still takes only a megabyte.
constexpr int kMostFrames = 1 << 17;

bool start(uint32_t buffer_size, uint32_t sample_rate) {
    EM_setlog(LOG_CORE);
    start_engine({.audio = {.srate = sample_rate,
                            .buffer_size = buffer_size,
                            .num_buffers = kBuffers,
                            .dac_channels = kChannels,
                            .adc_channels = kChannels}});
    return true;
}

bool pull(float* buffer, unsigned frames) {
    const EngineCall call;
    return call && Digitalio::cb2(buffer, frames, *g_vm) == 0;
}

bool add_script(const char* text) {
    const EngineCall call;
    if (!call) return false;
    if (!text) {
        EM_error3("[murvo]: cannot run script: no text...");
        return false;
    }
    if (!g_vm->is_running()) {
        EM_error3("[murvo]: cannot run script: the virtual machine has stopped...");
        return false;
    }
    // The compile is kept only if its shred can be asked for.
    Murvo_VM::Msg_Place place;
    Murvo_VM_Code* code =
        compile_text(*g_compiler, "max-msp", text, [&] { return hold_place(*g_vm, place); });
    if (!code) return false;
    place.fill(std::make_unique<Murvo_Msg>(Murvo_Msg{.type = MSG_ADD, .code = code}));
    return true;
}

}  // namespace
}  // namespace murvo

using namespace murvo;

int murvomain(int buffer_size, int sample_rate) {
    if (g_vm || buffer_size < 1 || buffer_size > kMostFrames || sample_rate < 1) return 1;
    return succeeds([&] { return start(buffer_size, sample_rate); }) ? 0 : 1;
}

int pull_cb2(char* buffer, int frames) {
    if (!buffer || frames < 1) return 0;
    float* samples = reinterpret_cast<float*>(buffer);
    if (!succeeds([&] { return pull(samples, frames); })) std::fill_n(samples, size_t{kChannels} * frames, 0);
    return 0;
}

int parse_score(const char* text) {
    return succeeds([&] { return add_script(text); }) ? 0 : 1;
}
