// The audio watchdog. It lowers the priority of an audio thread that has stopped delivering, so that a
// script's endless loop cannot lock up the computer, and gives it back when blocks flow again.
#pragma once

#include <atomic>

namespace murvo {

/// Set this before the first block, or call `Digitalio::watchdog_start`.
inline std::atomic<bool> g_do_watchdog = false;
/// Seconds that may pass without a block.
inline double g_watchdog_timeout = 0.5;
inline int g_watchdog_countermeasure_priority = 10;

/// False when the host has asked for thread priorities to be left alone.
bool priorities_wanted();

/// Records the caller as the audio thread, and starts the watchdog if it is switched on.
void watch_this_thread();
/// Tells the watchdog that a block has begun.
void feed_watchdog();

/// Seconds since the epoch: now, or at the last call that updated.
double get_current_time(bool update = true);

}  // namespace murvo
