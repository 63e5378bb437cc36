// The virtual machine: its life cycle, its shreds, and the queues through which other threads reach it.
// Everything belongs to the audio thread unless it says otherwise.
#pragma once

#include <functional>

#include "vm/murvo_event.h"
#include "vm/murvo_io.h"
#include "vm/murvo_msg.h"
#include "vm/util_buffers.h"

namespace murvo {

class Murvo_VM {
public:
    struct Settings {
        Audio_Settings audio{};
        bool halt = true;       ///< stop for good when the last shred ends
        uint32_t adaptive = 0;  ///< when above 1, the longest run of samples to compute at once
    };

    /// The real-time priority that audio and network threads ask for.
    static inline std::atomic<int32_t> our_priority = 85;
    /// Gives the calling thread round-robin real-time scheduling. A failure is noted in `vm`, if given.
    static bool set_priority(int32_t priority, Murvo_VM* vm);

    explicit Murvo_VM(std::unique_ptr<Frame_IO> io) : m_bbq(std::move(io)) {}
    ~Murvo_VM() { shutdown(); }

    // In this order, with the compiler started after the first. A failure leaves its reason in `last_error`.
    bool initialize(const Settings& settings);
    bool initialize_synthesis();
    /// Starts the machine. In blocking mode it returns only when the machine has stopped.
    bool run();
    /// Computes so many frames; a negative count, until the machine stops. True when it halted meanwhile.
    bool run(long frames);
    /// Ends every shred and releases every object. Do this before the compiler's types go.
    bool shutdown();

    // From any thread.
    void stop();
    void pause();
    bool is_running() const { return m_is_running.load(std::memory_order_relaxed); }
    /// Ends the shred that is executing right now, at its next loop pass or call. False when there is none.
    bool abort_current_shred();
    /// False when the queue is full.
    bool queue_msg(std::unique_ptr<Murvo_Msg> msg);
    class Msg_Place;
    /// Holds room in the message queue for one message, or an empty place when the queue is full.
    Msg_Place reserve_msg();
    /// The oldest answered message, or null. One thread at a time.
    std::unique_ptr<Murvo_Msg> get_reply();

    /// Runs every due shred and handles queued events and messages. False when the last shred ended and
    /// the machine is to halt.
    bool compute();
    int32_t process_msg(std::unique_ptr<Murvo_Msg> msg);

    Murvo_VM_Shred& spork(Murvo_VM_Code& code, Murvo_VM_Shred* parent);
    Murvo_VM_Shred& spork(Murvo_VM_Shred& shred) { return admit(shred, next_id()); }
    /// Ends a shred and its descendants; what they hold is released later in the pass.
    bool free(Murvo_VM_Shred& shred);
    /// Ends one shred alone, without its descendants; `free` does this for each of them.
    void dump(Murvo_VM_Shred& shred);
    /// Gives out the next shred id, passing over any that a live shred still has.
    uint32_t next_id();

    /// Starts the host's sound, once. The first computed vector does this by itself.
    bool start_audio();
    /// Joins the shreduler to the host again, as after synthesis started. False before that.
    bool compensate_bbq();

    /// Shreds are only made by `spork`, and objects go with their last reference, so these have nothing to
    /// do.
    Murvo_VM_Shred* fork(Murvo_VM_Code&) { return nullptr; }
    void gc(size_t /*amount*/ = 0) {}

    /// Tested at jumps and calls: when set, the running shred asks `may_continue`.
    const std::atomic<bool>& interrupt() const { return m_interrupt; }
    bool may_continue(Murvo_VM_Shred& shred) {
        if (m_interrupt.load(std::memory_order_relaxed)) take_interrupt(shred);
        return is_running() && !shred.is_abort;
    }

    Murvo_VM_Shreduler& shreduler() { return m_shreduler; }
    Event_Queue& event_queue() { return m_event_buffer; }
    Murvo_VM_Stack::Pool& stack_pool() { return m_stack_pool; }
    Frame_IO& bbq() { return *m_bbq; }
    uint32_t srate() const { return m_settings.audio.srate; }
    const std::string& last_error() const { return m_last_error; }

    /// Releases the host's files and devices before a kill message ends the process.
    std::function<void()> on_kill;

    Ref<Murvo_UGen> m_dac, m_adc, m_bunghole;
    Ref<Murvo_IO> m_mzout, m_mzerr;

private:
    bool fail(const char* reason);
    void log_settings() const;
    bool run_due_shreds();
    void take_interrupt(Murvo_VM_Shred& shred);
    Ref<Murvo_VM_Shred> new_shred(Murvo_VM_Code& code);
    Murvo_VM_Shred& admit(Murvo_VM_Shred& shred, uint32_t id);
    void free_all();
    void release_dump();

    int32_t execute(Murvo_Msg& msg);
    Ref<Murvo_VM_Shred> shred_for(Murvo_Msg& msg);
    int32_t add_shred(Murvo_Msg& msg);
    int32_t remove_shred(uint32_t id);
    int32_t remove_recent_shred();
    int32_t replace_shred(Murvo_Msg& msg);
    void print_time() const;

    std::unique_ptr<Frame_IO> m_bbq;
    Settings m_settings;
    Murvo_VM_Shreduler m_shreduler;
    std::string m_last_error;
    bool m_init = false;
    bool m_audio_started = false;

    std::atomic<bool> m_is_running = false;
    std::atomic<bool> m_interrupt = false;
    /// A round lasts for as long as shreds are due. An abort request quotes the round, so a request that
    /// comes too late does nothing, while a loop that keeps yielding cannot slip away from it.
    uint32_t m_round = 0;
    std::atomic<uint32_t> m_round_to_abort = 0;
    /// The round above the id of the shred that was last given control; 0 between rounds.
    std::atomic<uint64_t> m_turn = 0;

    uint32_t m_shred_id = 0;  ///< the last id given out
    std::vector<Murvo_VM_Shred*> m_shred_dump;
    Murvo_VM_Stack::Pool m_stack_pool;

    Event_Queue m_event_buffer;
    CBufferSimple<std::unique_ptr<Murvo_Msg>> m_msg_buffer, m_reply_buffer;
    XMutex m_msg_mutex;  ///< serializes the writers of `m_msg_buffer`
};

/// Room in the message queue, for work that must not be done unless its message can follow. While the place
/// is held, other threads wait to queue theirs.
class Murvo_VM::Msg_Place {
public:
    Msg_Place() = default;

    /// False when there was no room, or the place has been filled.
    explicit operator bool() const { return m_queue != nullptr; }
    /// Queues the message and lets the other threads go on.
    void fill(std::unique_ptr<Murvo_Msg> msg) {
        std::exchange(m_queue, nullptr)->put(std::move(msg));
        m_lock = {};
    }

private:
    friend class Murvo_VM;

    std::unique_lock<XMutex> m_lock;
    CBufferSimple<std::unique_ptr<Murvo_Msg>>* m_queue = nullptr;
};

/// The engine's one machine.
inline Murvo_VM* g_vm = nullptr;

}  // namespace murvo
