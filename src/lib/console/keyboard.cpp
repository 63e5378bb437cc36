/*
 * Reads single keys from standard input and hands them to every joined reader. A polling thread
 * moves keys into a shared ring while at least one reader is on, and each reader takes them out
 * through its own slot. The first reader to switch on puts the terminal into immediate mode, and
 * the last to switch off restores it. `KBHitManager::init` must run before readers can join the
 * ring.
 */
#include "lib/console/keyboard.h"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "base/murvo_errmsg.h"
#include "base/standard_input.h"
#include "vm/util_buffers.h"

namespace murvo {

namespace {

constexpr size_t kRingKeys = 1024;
constexpr std::chrono::milliseconds kPollInterval{5};

struct Keyboard {
    XMutex terminal_mutex;
    std::optional<termios> saved_settings;  ///< Set while the terminal is in immediate mode.
    std::atomic<int> last_key = 0;

    CBufferAdvance<int> ring;
    // Changed by the readers and watched by the polling thread, hence atomic.
    std::atomic<int> readers_on = 0;
    std::atomic<bool> running = false;

    XMutex thread_mutex;
    XThread thread;
};

/// Never freed, as scripts may still run while the process exits; the thread and the terminal are given up.
Keyboard& keyboard() {
    static Keyboard* const state = [] {
        std::atexit(KBHitManager::shutdown);
        return new Keyboard;
    }();
    return *state;
}

void kb_loop(const std::stop_token& stop) {
    EM_log(LOG_INFO, "starting kb loop...");
    do {
        // The count is tested before `kb_hit`, which would otherwise take input away from others
        // while no reader is on. The inner loop empties all waiting input before the next sleep.
        while (keyboard().readers_on > 0 && !stop.stop_requested() && kb_hit() > 0)
            keyboard().ring.put(kb_getch());
    } while (XThread::sleep(stop, kPollInterval));
}

}  // namespace

bool kb_initscr() {
    const std::scoped_lock lock(keyboard().terminal_mutex);
    // Settings already saved mean immediate mode is on. Saving again would overwrite the original
    // settings with the changed ones, and they could not be restored.
    if (keyboard().saved_settings) return false;
    termios settings;
    if (tcgetattr(STDIN_FILENO, &settings) != 0) {
        EM_log(LOG_SEVERE, "(kbhit disabled): standard input not a tty!");
        return false;
    }
    EM_log(LOG_INFO, "starting kb hit immediate mode...");
    keyboard().saved_settings = settings;
    // Without ICANON a key arrives before Enter is pressed. The two zeros below make a read return
    // at once even when no key is waiting.
    settings.c_lflag &= ~(ICANON | ECHO);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    return true;
}

void kb_endwin() {
    const std::scoped_lock lock(keyboard().terminal_mutex);
    // Taking the settings out makes a second call do nothing.
    if (const auto settings = std::exchange(keyboard().saved_settings, {})) {
        tcsetattr(STDIN_FILENO, TCSANOW, &*settings);
    }
}

bool kb_ready() {
    const std::scoped_lock lock(keyboard().terminal_mutex);
    return keyboard().saved_settings.has_value();
}

int kb_hit() {
    using enum StandardInput::Result;
    char key = 0;
    const auto result = StandardInput().read(key);
    // Goes through signed char, so bytes above 127 become negative: 0xE9 is stored as -23. When no
    // byte was read, the previous key stays.
    if (result == Byte) keyboard().last_key = static_cast<signed char>(key);
    const int count = result == Byte ? 1 : result == Error ? -1 : 0;
    EM_log(LOG_FINE, "kb hit! %i : %c", count, result == Byte ? key : ' ');
    return count;
}

int kb_getch() {
    return keyboard().last_key;
}

bool KBHitManager::init() {
    Keyboard& state = keyboard();
    const std::scoped_lock lock(state.thread_mutex);
    if (state.running) return false;
    EM_log(LOG_INFO, "initializing KBHitManager...");
    try {
        // The ring must exist before the thread starts, because `kb_loop` writes to it.
        state.ring.initialize(kRingKeys);
    } catch (const std::bad_alloc&) {
        EM_log(LOG_SEVERE, "KBHitManager: couldn't allocate central KB buffer...");
        return false;
    }
    return state.running = state.thread.start(kb_loop);
}

void KBHitManager::shutdown() {
    EM_log(LOG_INFO, "shutting down KBHitManager...");
    Keyboard& state = keyboard();
    const std::scoped_lock lock(state.thread_mutex);
    // Cleared first so that no new reader joins. The thread must have ended before the ring is
    // cleaned up, or it could still put a key there. The terminal is restored even if readers are
    // still on.
    state.running = false;
    state.thread.wait();
    state.ring.cleanup();
    kb_endwin();
}

void KBHitManager::on() {
    // The mode changes before the count rises, so the thread does not start reading while the
    // terminal still works by lines. With a second reader `kb_initscr` changes nothing.
    kb_initscr();
    ++keyboard().readers_on;
}

void KBHitManager::off() {
    if (--keyboard().readers_on == 0) kb_endwin();
}

bool KBHitManager::open(KBHit& reader) {
    // A reader holds at most one slot. Without a running thread it gets none and `empty` stays
    // true.
    if (!keyboard().running || reader.slot_) return false;
    EM_log(LOG_INFO, "adding KBHit...");
    reader.slot_ = keyboard().ring.join(&reader.event_);
    return true;
}

bool KBHitManager::close(KBHit& reader) {
    if (!reader.slot_) return false;
    EM_log(LOG_INFO, "removing KBHit...");
    // Clearing `slot_` as it is given back keeps a second `close` from resigning it twice.
    keyboard().ring.resign(*std::exchange(reader.slot_, {}));
    return true;
}

KBHit::~KBHit() {
    // `off` comes first because it calls `open`, which could join the ring again. After that
    // `close` leaves no slot that refers to a destroyed reader.
    off();
    close();
}

void KBHit::on() {
    if (std::exchange(on_, true)) return;
    // Joining comes first, or a key that is already waiting could be read for nobody.
    open();
    KBHitManager::on();
}

void KBHit::off() {
    if (!std::exchange(on_, false)) return;
    KBHitManager::off();
    open();
}

// A reader that is off reports no keys even if some wait in its slot. They can be read once it is
// on again.
bool KBHit::empty() const {
    return !on_ || !slot_ || keyboard().ring.empty(*slot_);
}

int KBHit::getch() {
    int key = 0;
    // `empty` also proves that `slot_` is set before it is used.
    if (!empty()) keyboard().ring.get({&key, 1}, *slot_);
    return key;
}

}  // namespace murvo
