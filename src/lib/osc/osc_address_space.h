// The queue of received messages of one address and type string: the state behind an `OscEvent`.
//
// Listener threads queue messages. Everything else belongs to the audio thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/util_thread.h"
#include "lib/osc/osc_parser.h"

namespace murvo {

class Murvo_Event;
class OSC_Receiver;

class OSC_Address_Space {
public:
    enum Kind { kUntyped, kNoArguments, kInteger, kFloat, kString, kBlob };

    /// `event`, if there is one, is broadcast for each message that is queued.
    explicit OSC_Address_Space(Murvo_Event* event, std::string_view spec = "/undefined/default,i");
    OSC_Address_Space(Murvo_Event* event, std::string_view address, std::string_view types);
    /// Leaves every receiver.
    ~OSC_Address_Space();

    /// Takes other messages from now on, and forgets those that it has.
    void setSpec(std::string_view spec);
    void setSpec(std::string_view address, std::string_view types);

    /// The message's address is the pattern, and the types must be the same.
    bool message_matches(const OSCMesg& message) const;
    /// Queues the message if it matches.
    bool try_queue_mesg(const OSCMesg& message);

    bool has_mesg() const;
    /// Makes the oldest queued message the current one.
    bool next_mesg();

    // The values of the current message, in turn. Asking for the wrong kind gives nothing and stays in place.
    // Arguments of types that have no kind are passed over. Views are valid until the next message.
    bool vcheck(Kind wanted) const;
    int32_t next_int();
    float next_float();
    std::optional<std::string_view> next_string();
    std::optional<std::string> next_string_dup();
    std::optional<std::string_view> next_blob();

    /// Grows the queue to this many slots.
    void resizeQueue(size_t slots);
    /// Lets only the first values of each message be read, until the address and types are set again.
    void resizeData(size_t values);

private:
    friend OSC_Receiver;

    /// Keeps the receiver alive until its list no longer holds this space.
    void setReceiver(std::shared_ptr<OSC_Receiver> receiver);

    // These need the mutex to be held.
    bool matches(const OSCMesg& message) const;
    void queue_mesg(const OSCMesg& message);
    void grow_queue(size_t slots);
    size_t slot(size_t age) const { return (oldest_ + age) % queue_.size(); }

    template <class Value>
    std::optional<Value> next_value(Kind kind, std::optional<Value> (OSC_Cursor::*read)());
    void pass_untyped_values();

    Murvo_Event* const event_;
    std::vector<std::shared_ptr<OSC_Receiver>> receivers_;

    mutable XMutex mutex_;
    std::string address_;
    std::string types_;
    size_t values_per_message_ = 1;
    /// A ring of the messages' argument bytes. The slots keep their memory from one message to the next.
    std::vector<std::string> queue_;
    size_t oldest_ = 0;
    size_t queued_ = 0;

    std::optional<std::string> current_;
    OSC_Cursor unread_;
    size_t read_position_ = 0;
};

}  // namespace murvo
