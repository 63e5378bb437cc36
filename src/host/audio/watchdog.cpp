/*
 * Runs a thread that measures how long ago the audio thread last fed the watchdog and changes that
 * thread's scheduling priority when the gap crosses the timeout. The audio thread enters through
 * `watch_this_thread`, which records its kernel id, and later calls `feed_watchdog`. The loop in
 * `watch_dog` reads the id and the time through atomics, so feeding takes no lock.
 */
#include "host/audio/watchdog.h"

#include <sched.h>
#include <unistd.h>

#include <limits>

#include "base/murvo_errmsg.h"
#include "base/util_thread.h"
#include "host/audio/digitalio.h"
#include "vm/murvo_vm.h"

namespace murvo {
namespace {

constexpr std::chrono::milliseconds kCheckInterval(40);

/// The kernel's id, which unlike a `pthread_t` is safe to use after the host has ended the thread.
std::atomic<pid_t> g_tid_synthesis = 0;
std::atomic<double> g_watchdog_time = 0;
XThread g_watchdog_thread;

// Does nothing until a thread has been recorded: to the scheduler calls an id of 0 means the
// caller, so the watchdog would change its own priority.
void set_audio_priority(int priority) {
    const pid_t thread = g_tid_synthesis;
    if (thread == 0 || !priorities_wanted()) return;
    EM_log(LOG_FINE, "setting thread priority to: %d...", priority);
    sched_param parameters;
    if (sched_getparam(thread, &parameters) != 0) return;
    parameters.sched_priority = priority;
    sched_setscheduler(thread, SCHED_RR, &parameters);
}

void log_settings() {
    LogIndent indent;
    EM_log(LOG_INFO, "watchdog timeout: %f::second", g_watchdog_timeout);
    EM_log(LOG_INFO, "watchdog thread priority: %d", Murvo_VM::our_priority.load());
    EM_log(LOG_INFO, "watchdog countermeasure priority: %d", g_watchdog_countermeasure_priority);
}

void watch_dog(std::stop_token stop) {
    EM_log(LOG_SEVERE, "starting real-time watch dog processs...");
    log_settings();
    if (priorities_wanted()) Murvo_VM::set_priority(Murvo_VM::our_priority, nullptr);

    // Makes each change happen once per crossing, not every 40 ms. With a timeout of 0.5, a
    // silence of 0.52 lowers the priority, and the first check that finds, say, 0.01 restores it.
    bool acting = false;
    do {
        const double silence = get_current_time() - g_watchdog_time;
        if (!acting && silence > g_watchdog_timeout) {
            EM_log(LOG_SEVERE, "real-time watchdog counter-measure activating...");
            set_audio_priority(g_watchdog_countermeasure_priority);
            acting = true;
        } else if (acting && silence < g_watchdog_timeout) {
            EM_log(LOG_SEVERE, "real-time watchdog resting...");
            set_audio_priority(Murvo_VM::our_priority);
            acting = false;
        }
    } while (XThread::sleep(stop, kCheckInterval) && g_do_watchdog);
    EM_log(LOG_SEVERE, "stopping real-time watch dog process...");
}

}  // namespace

bool Digitalio::watchdog_start() {
    if (g_watchdog_thread.started()) return false;
    g_do_watchdog = true;
    // Must follow the flag, since feeding is ignored while that is false. A time still at 0 would
    // count as silence since the epoch and trip the first check.
    feed_watchdog();
    return g_watchdog_thread.start(watch_dog);
}

bool Digitalio::watchdog_stop() {
    if (!g_watchdog_thread.started()) return false;
    g_do_watchdog = false;
    g_watchdog_thread.wait();
    return true;
}

bool priorities_wanted() {
    return Murvo_VM::our_priority != std::numeric_limits<int32_t>::max();
}

void watch_this_thread() {
    g_tid_synthesis = gettid();
    feed_watchdog();
    if (g_do_watchdog) Digitalio::watchdog_start();
}

void feed_watchdog() {
    if (g_do_watchdog) g_watchdog_time = get_current_time();
}

double get_current_time(bool update) {
    static std::atomic<double> seconds = 0;
    if (!update) return seconds;
    return seconds =
               std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace murvo
