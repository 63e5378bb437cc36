// Single key presses from standard input: the terminal's immediate mode, the polling thread and its readers.
#pragma once

#include <cstddef>
#include <optional>

namespace murvo {

class KBHit;
class Murvo_Event;

/// Makes the terminal deliver each key at once and without echo. False when it does already, or when
/// standard input is no terminal. The old settings come back with `kb_endwin`, or when the process exits.
bool kb_initscr();
void kb_endwin();
bool kb_ready();

/// Reads a key for `kb_getch`, without waiting. Gives 1, 0 when there is none, or -1 on an error.
int kb_hit();
int kb_getch();

/// Hands every key to all readers. Only a host that owns its terminal calls `init`; without it the readers
/// still switch the terminal's mode, but no key ever reaches them.
class KBHitManager {
public:
    /// Starts the polling thread. False when it runs already or cannot be started.
    static bool init();
    /// Ends the thread and restores the terminal. Readers that live on find no more keys.
    static void shutdown();

    /// These count the readers that are on; the terminal is in immediate mode while there are any.
    static void on();
    static void off();

    static bool open(KBHit& reader);
    static bool close(KBHit& reader);
};

/// One reader of the keys. It is on from the start.
class KBHit {
public:
    /// Each key broadcasts `event`.
    explicit KBHit(Murvo_Event& event) : event_(event) { on(); }
    KBHit(const KBHit&) = delete;
    ~KBHit();

    void on();
    /// Keys that another reader lets in meanwhile are kept for later.
    void off();
    bool state() const { return on_; }

    bool open() { return KBHitManager::open(*this); }
    bool close() { return KBHitManager::close(*this); }

    bool empty() const;
    /// The next key's code, or 0.
    int getch();

private:
    friend KBHitManager;

    Murvo_Event& event_;
    std::optional<size_t> slot_;  ///< In the manager's ring.
    bool on_ = false;
};

}  // namespace murvo
