// The machine's life cycle and its run loop.
#include "vm/murvo_vm.h"

#include <pthread.h>

#include "base/murvo_errmsg.h"
#include "base/sample_rate.h"
#include "vm/factory.h"

namespace murvo {
namespace {

constexpr size_t kQueuePlaces = 1024;
/// How long a machine that is shut down while running leaves its audio thread to notice.
constexpr std::chrono::milliseconds kStopGrace{50};

Ref<Murvo_UGen> make_special_ugen(const char* name, const Murvo_Type& type) {
    EM_log(LOG_SEVERE, "initializing '%s'...", name);
    const Ref<Murvo_Object> object = construct_native(type, nullptr);
    object->lock();
    return static_cast<Murvo_UGen*>(object.get());
}

Ref<Murvo_UGen> make_audio_end(const char* name, Murvo_Type& type, uint32_t channels) {
    // The count is written to the type's own record, before the unit is constructed from it.
    type.ugen_info->num_ins = type.ugen_info->num_outs = channels;
    return make_special_ugen(name, type);
}

Ref<Murvo_IO> make_console(FILE* stream) {
    Ref<Murvo_IO> console = make_ref<Murvo_IO_Console>(stream);
    initialize_object(*console, t_io);
    console->lock();
    return console;
}

}  // namespace

// Returns false so that a caller can note the reason and leave in one statement. A later failure
// replaces the reason.
bool Murvo_VM::fail(const char* reason) {
    m_last_error = reason;
    return false;
}

bool Murvo_VM::set_priority(int32_t priority, Murvo_VM* vm) {
    EM_log(LOG_INFO, "setting thread priority to: %d...", priority);
    sched_param parameters{};
    int policy = 0;
    if (pthread_getschedparam(pthread_self(), &policy, &parameters) != 0) {
        // Without a `vm` the result is still false, and the reason is not kept.
        return vm && vm->fail("could not get current scheduling parameters");
    }
    parameters.sched_priority = priority;
    if (pthread_setschedparam(pthread_self(), SCHED_RR, &parameters) != 0) {
        return vm && vm->fail("could not set new scheduling parameters");
    }
    return true;
}

// Works once until `shutdown()` clears `m_init`. The sample rate and buffer size are also copied
// to globals, so they belong to the process and not to this machine.
bool Murvo_VM::initialize(const Settings& settings) {
    if (m_init) return fail("VM already initialized!");
    EM_log(LOG_SYSTEM, "initializing virtual machine...");
    const LogIndent indent;
    EM_log(LOG_SYSTEM, "behavior: %s", settings.halt ? "HALT" : "LOOP");
    Murvo_VM_Object::lock_all();
    m_settings = settings;
    g_srate = settings.audio.srate;
    g_buffer_size = settings.audio.buffer_size;

    EM_log(LOG_SYSTEM, "allocating shreduler...");
    m_shreduler.set_adaptive(settings.adaptive);
    EM_log(LOG_SYSTEM, "allocating messaging buffers...");
    m_msg_buffer.initialize(kQueuePlaces);
    m_reply_buffer.initialize(kQueuePlaces);

    log_settings();
    m_bbq->configure(settings.audio);
    return m_init = true;
}

void Murvo_VM::log_settings() const {
    const Audio_Settings& audio = m_settings.audio;
    EM_log(LOG_SYSTEM, "real-time audio: %s", audio.realtime ? "YES" : "NO");
    EM_log(LOG_SYSTEM, "mode: %s", audio.blocking ? "BLOCKING" : "CALLBACK");
    EM_log(LOG_SYSTEM, "sample rate: %u", audio.srate);
    EM_log(LOG_SYSTEM, "buffer size: %u", audio.buffer_size);
    if (audio.realtime) {
        EM_log(LOG_SYSTEM, "num buffers: %u", audio.num_buffers);
        EM_log(LOG_SYSTEM, "devices adc: %u dac: %u (default 0)", audio.adc, audio.dac);
        // A setting of 1 is shown as 0, since only values above 1 turn block processing on.
        EM_log(LOG_SYSTEM, "adaptive block processing: %u",
               m_settings.adaptive > 1 ? m_settings.adaptive : 0);
    }
    EM_log(LOG_SYSTEM, "channels in: %u out: %u", audio.adc_channels, audio.dac_channels);
}

bool Murvo_VM::initialize_synthesis() {
    if (!m_init) return fail("VM initialize_synthesis() called on raw VM");
    if (!g_t_dac || !g_t_adc) return fail("VM initialize_synthesis() called before type system initialized");
    if (m_dac) return fail("VM synthesis already initialized");
    EM_log(LOG_SYSTEM, "initializing synthesis engine...");
    const LogIndent indent;

    const Audio_Settings& audio = m_settings.audio;
    m_dac = make_audio_end("dac", *g_t_dac, audio.dac_channels);
    m_adc = make_audio_end("adc", *g_t_adc, audio.adc_channels);
    m_bunghole = make_special_ugen("blackhole", t_ugen);
    m_bunghole->tick = nullptr;
    m_mzout = make_console(stdout);
    m_mzerr = make_console(stderr);
    m_shreduler.connect(*m_bbq, audio, *m_dac, *m_adc, *m_bunghole);

    EM_log(LOG_SYSTEM, "initializing '%s' audio...", audio.realtime ? "real-time" : "fake-time");
    return m_bbq->open() || fail("cannot initialize audio device (try using --silent/-s)");
}

bool Murvo_VM::run() {
    if (!m_dac) return fail("VM and/or synthesis not initialized...");
    // Testing and setting the flag in one atomic step lets just one of two simultaneous callers go
    // on.
    if (m_is_running.exchange(true)) return fail("virtual machine already running...");
    {
        EM_log(LOG_SYSTEM, "running virtual machine...");
        const LogIndent indent;
        EM_log(LOG_SEVERE, "initializing audio buffers...");
        if (!m_bbq->prepare()) return fail("cannot open audio output (option: use --silent/-s)");
        EM_log(LOG_SEVERE, "virtual machine running...");
    }
    if (m_settings.audio.blocking) {
        // In blocking mode this call is the machine's loop. In callback mode the shreds due at the
        // start run here once, before the host's sound starts; if that already halts the machine,
        // the sound is not started.
        run(-1);
    } else if (compute()) {
        start_audio();
    }
    return true;
}

bool Murvo_VM::start_audio() {
    // The exchange makes later calls do nothing, so `run(long)` can call this on every pass.
    if (std::exchange(m_audio_started, true) || !m_settings.audio.realtime) return true;
    EM_log(LOG_SEVERE, "starting real-time audio...");
    m_bbq->start();
    return true;
}

bool Murvo_VM::compensate_bbq() {
    // The blackhole is made after the dac and the adc, so when it exists all three do.
    if (!m_bunghole) return false;
    m_shreduler.connect(*m_bbq, m_settings.audio, *m_dac, *m_adc, *m_bunghole);
    return true;
}

// Each pass runs what is due and then computes samples up to the nearest limit. With 100 frames
// asked for, a block size of 64 and a next shred 30 samples away, it advances by 30 and leaves 70.
bool Murvo_VM::run(long frames) {
    const bool endless = frames < 0;
    while (endless ? is_running() : frames > 0) {
        if (!compute()) return true;
        start_audio();
        size_t count = m_shreduler.max_block_size;
        if (!endless) count = std::min<size_t>(count, frames);
        // While the machine is paused, due shreds stay waiting, so their times must not cut the
        // block. A finite call still uses up its frames then.
        if (is_running()) count = m_shreduler.samps_until_next(count);
        m_shreduler.advance_v(count);
        frames -= static_cast<long>(count);
    }
    return false;
}

bool Murvo_VM::compute() {
    // Repeats until a pass finds both queues empty. `handled` is set before the queues are
    // drained, so whatever they woke or added gets another round of shreds before time moves on.
    for (bool handled = true; handled;) {
        if (m_shreduler.any_due() && !run_due_shreds()) {
            release_dump();
            m_is_running = false;
            EM_log(LOG_SYSTEM, "virtual machine stopped...");
            return false;
        }
        // What is queued now may wake or add shreds, and they run in this same sample.
        handled = !m_event_buffer.empty() || !m_msg_buffer.empty();
        if (handled) {
            m_event_buffer.broadcast_all();
            for (std::unique_ptr<Murvo_Msg> msg; m_msg_buffer.get(msg);) process_msg(std::move(msg));
        }
        // Ended shreds are released here, between rounds, when no shred is executing.
        if (!m_shred_dump.empty()) release_dump();
    }
    return true;
}

bool Murvo_VM::run_due_shreds() {
    ++m_round;
    bool halts = false;
    while (Murvo_VM_Shred* shred = is_running() && !halts ? m_shreduler.get() : nullptr) {
        // Taken from the wake time and not from the current sample, so fractions survive: a shred
        // due at 100.5 sees 100.5, and the durations it adds do not drift.
        shred->now = shred->wake_time;
        m_shreduler.current_shred = shred;
        // Round and id share one atomic value, so another thread cannot read the round of one turn
        // with the id of another. Round 3 and id 7 are stored as 12884901895, which is 3 times
        // 2^32 plus 7.
        m_turn.store(uint64_t{m_round} << 32 | shred->xid, std::memory_order_relaxed);
        const bool alive = shred->run();
        m_shreduler.current_shred = nullptr;
        if (alive) continue;
        free(*shred);
        // Looked at only after a shred has ended, so a machine that has had no shreds yet does not
        // halt here.
        halts = m_settings.halt && m_shreduler.shreds.empty();
    }
    m_turn.store(0, std::memory_order_relaxed);
    return !halts;
}

bool Murvo_VM::abort_current_shred() {
    // Read once, so that the id in the log and the round in the request come from the same turn.
    const uint64_t turn = m_turn;
    if (!turn) {
        EM_log(LOG_SEVERE, "cannot abort shred: nothing currently running!");
        return false;
    }
    EM_log(LOG_SEVERE, "trying to abort current shred (id: %d)", static_cast<uint32_t>(turn));
    // The round must be stored before the flag is raised. In the other order the shred could take
    // the interrupt, compare an outdated round and lose the request.
    m_round_to_abort = static_cast<uint32_t>(turn >> 32);
    m_interrupt = true;
    return true;
}

void Murvo_VM::take_interrupt(Murvo_VM_Shred& shred) {
    // The flag is cleared before the round is compared, so a request that arrives in between
    // raises it again and is seen at the next test.
    m_interrupt.exchange(false);
    if (m_round_to_abort == m_round) shred.is_abort = true;
}

void Murvo_VM::pause() {
    // The running state changes before the flag is raised, so a shred that takes the interrupt
    // finds the machine stopped. Without the flag, a shred in a long loop would not ask.
    m_is_running = false;
    m_interrupt = true;
}

void Murvo_VM::stop() {
    EM_log(LOG_SEVERE, "requesting STOP virtual machine...");
    pause();
    m_bbq->end();
}

bool Murvo_VM::shutdown() {
    // Makes a second call harmless, such as the destructor's after an explicit shutdown.
    if (!m_init) return false;
    EM_log(LOG_SYSTEM, "shutting down virtual machine...");
    const LogIndent indent;
    Murvo_VM_Object::unlock_all();
    if (is_running()) {
        stop();
        if (m_settings.audio.blocking) std::this_thread::sleep_for(kStopGrace);
    }
    if (m_settings.audio.realtime) EM_log(LOG_SYSTEM, "shutting down real-time audio...");
    EM_log(LOG_SYSTEM, "freeing bbq subsystem...");
    // The host is closed before the shreds and units go, since its audio thread works with them.
    m_bbq->close();

    EM_log(LOG_SEVERE, "clearing shreds...");
    free_all();
    EM_log(LOG_SEVERE, "freeing dumped shreds...");
    // `free_all()` only ends the shreds; this releases what they hold.
    release_dump();
    EM_log(LOG_SYSTEM, "freeing msg/reply/event buffers...");
    m_event_buffer.broadcast_all();
    m_msg_buffer.cleanup();
    m_reply_buffer.cleanup();
    EM_log(LOG_SYSTEM, "freeing shreduler...");
    // The shreduler was connected to the special units, so it is reset before they are released.
    m_shreduler = {};

    EM_log(LOG_SYSTEM, "freeing special ugens...");
    if (m_bunghole) {
        std::vector ends{std::move(m_dac), std::move(m_adc), std::move(m_bunghole)};
        // Links to a unit with several channels sit on the channels, so those of the dac and the
        // adc must leave too. `channels` refers into the unit itself and stays valid while `ends`
        // grows.
        for (const size_t end : {0, 1}) {
            const auto& channels = ends[end]->m_multi_chan;
            ends.insert(ends.end(), channels.begin(), channels.end());
        }
        // A link holds counts on both of its ends, so letting go of the references alone would
        // leave linked units alive.
        Murvo_UGen::disconnect(ends);
    }
    m_mzout = m_mzerr = nullptr;
    // With these cleared, the machine can be initialized again.
    m_init = m_audio_started = false;
    return true;
}

}  // namespace murvo
