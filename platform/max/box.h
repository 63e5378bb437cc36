// One object in a patch, as the host sees it: its class, inlets, outlets, signal chain and editor window.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/max/max_api.h"

namespace murvo::max {

/// The host plays and records stereo.
inline constexpr int kChannels = 2;

struct t_class {
    struct Message {
        Method handler;
        Arguments arguments;
    };

    std::string name;
    Method creator, destructor;
    size_t size;
    std::map<std::string, Message, std::less<>> messages = {};
    bool makes_signals = false;
};

struct t_outlet {
    Box* box;
    bool is_signal;
};

/// A text-editor window. Changing `text` is typing in it.
struct Editor : t_object {
    std::string title;
    std::string text;
    bool visible = false;
};

/// Belongs to the main thread, but for `send` and `process`.
class Box {
public:
    Box(const t_class& type, t_object* object) : type_(type), object_(object) {}
    Box(const Box&) = delete;
    /// Frees the object.
    ~Box();

    t_object* object() const { return object_; }
    int inlets() const { return static_cast<int>(cords_.size()); }
    /// From the left.
    const std::deque<t_outlet>& outlets() const { return outlets_; }

    /// Delivers a message, a selector with its arguments or a number, on the calling thread.
    void send(Atoms message, int inlet = 0);
    /// Hears what leaves a message outlet, "bang" or a list, on the thread that sent it.
    std::function<void(Atoms)> on_outlet = [](Atoms) {};

    std::string assistance(long kind, long index);
    /// The object's lines of a patch file.
    std::string save();

    void double_click();
    /// Null when the object has no window.
    Editor* editor() const { return editor_.get(); }
    void close_editor();

    /// Draws or cuts the signal cord to an inlet, as from the next start of signal processing.
    void connect_signal(int inlet, bool connected = true) { cords_.at(inlet) = connected; }
    void set_disabled(bool disabled);
    void build_chain(int rate, int vector_size);
    void clear_chain();
    /// Computes one vector on the audio thread. The interleaved stereo frames go to the first two inlets,
    /// and are replaced by those of the first two outlets: silence while there is no chain.
    void process(std::span<float> frames);
    /// Waits for the vector that is being computed, if one is. Changing the chain waits for it without limit.
    bool vector_ends_within(std::chrono::milliseconds time) const;

private:
    friend t_outlet* outlet_new(t_object*, const char*);
    friend void z_dsp_setup(t_pxobject*, int);
    friend void dsp_addv(PerformRoutine, std::span<const intptr_t>);
    friend t_object* object_new(t_symbol*, t_symbol*, t_object*);
    friend void freeobject(t_object*);

    /// Sends one of the host's own messages, when the class has a handler for it.
    template <class... Values>
    void notify(std::string_view message, Values... values) {
        if (const auto known = type_.messages.find(message); known != type_.messages.end()) {
            known->second.handler.call(object_, values...);
        }
    }

    const t_class& type_;
    t_object* object_;
    /// For each inlet, how many signal cords lead to it.
    std::vector<int16_t> cords_ = {0};
    std::deque<t_outlet> outlets_;
    std::unique_ptr<Editor> editor_;

    /// Held while the chain is rebuilt. The audio thread never waits for it.
    std::mutex chain_mutex_;
    /// Each perform routine, followed by its arguments.
    std::vector<intptr_t> chain_;
    /// The n-th inlet and the n-th outlet share a vector.
    std::vector<std::vector<float>> vectors_;
    /// Counts each start and each end of the chain's work, so it is odd during it.
    std::atomic<uint64_t> chain_steps_ = 0;
};

}  // namespace murvo::max
