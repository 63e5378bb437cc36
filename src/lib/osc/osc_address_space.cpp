/*
 * Tests incoming messages against one address and type string, keeps the argument bytes of those
 * that match in a ring, and hands them out value by value. Listener threads come in through
 * try_queue_mesg; the audio thread takes the oldest message with next_mesg and then reads it. The
 * mutex covers the ring, while the current message and its cursor need none. Reading types_
 * without the lock works because setSpec alone writes it, on the audio thread.
 */
#include "lib/osc/osc_address_space.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/murvo_errmsg.h"
#include "lib/osc/osc_format.h"
#include "lib/osc/osc_pattern.h"
#include "lib/osc/osc_receiver.h"
#include "vm/murvo_event.h"

namespace murvo {
namespace {

using enum OSC_Address_Space::Kind;

constexpr size_t kFirstQueueSize = 512;
// Doubling stops at this size, but it is no hard cap: after resizeQueue(20000) the ring can still
// double once, to 40000.
constexpr size_t kLargestQueueSize = 32768;
/// A queue counts as full while this many of its slots are still free.
constexpr size_t kSpareSlots = 2;

// Indexed by Kind, so the order must follow the enum.
constexpr std::array osc_typename_strings = {
    "untyped", "no arguments", "integer", "float", "string", "blob", "ERROR: num types exceeded"};

OSC_Address_Space::Kind kind_of(char type) {
    switch (type) {
    // Past its last character types_ yields '\0', so the end of the types has a kind of its own,
    // which stops pass_untyped_values.
    case '\0': return kNoArguments;
    case 'i': return kInteger;
    case 'f': return kFloat;
    case 's':
    case 'S': return kString;
    case 'b': return kBlob;
    default: return kUntyped;
    }
}

}  // namespace

OSC_Address_Space::OSC_Address_Space(Murvo_Event* event, std::string_view spec)
    : event_(event), queue_(kFirstQueueSize) {
    setSpec(spec);
}

OSC_Address_Space::OSC_Address_Space(Murvo_Event* event, std::string_view address, std::string_view types)
    : OSC_Address_Space(event) {
    setSpec(address, types);
}

OSC_Address_Space::~OSC_Address_Space() {
    // The list is moved out first, because remove_address erases from receivers_ and would upset a
    // loop over it.
    for (const auto& receiver : std::exchange(receivers_, {})) receiver->remove_address(*this);
}

void OSC_Address_Space::setSpec(std::string_view spec) {
    const auto [address, types] = split_osc_spec(spec);
    for (const char type : types) {
        if (type == ' ') EM_log(LOG_INFO, "OSC-Address-Space: spaces in OSC type tag string! ignoring");
    }
    // The old message must not be read by the new types; vcheck refuses until next_mesg has
    // fetched another.
    current_.reset();

    std::scoped_lock lock(mutex_);
    address_ = address;
    types_ = osc_type_letters(types);
    // At least 1, so that with no types vcheck still gets to position 0 and finds kNoArguments
    // there.
    values_per_message_ = std::max<size_t>(types_.size(), 1);
    oldest_ = queued_ = 0;
}

void OSC_Address_Space::setSpec(std::string_view address, std::string_view types) {
    setSpec(std::string(address).append(",").append(types));
}

void OSC_Address_Space::setReceiver(std::shared_ptr<OSC_Receiver> receiver) {
    if (std::ranges::count(receivers_, receiver) == 0) receivers_.push_back(std::move(receiver));
}

bool OSC_Address_Space::message_matches(const OSCMesg& message) const {
    std::scoped_lock lock(mutex_);
    return matches(message);
}

bool OSC_Address_Space::matches(const OSCMesg& message) const {
    // Equality comes first, so an address with pattern characters still matches itself. Absent
    // type tags differ from every types_, even an empty one.
    return (message.address == address_ || PatternMatch(message.address, address_)) &&
           message.types == types_;
}

bool OSC_Address_Space::try_queue_mesg(const OSCMesg& message) {
    {
        // One hold of the lock, so that the address and types cannot change between test and queueing.
        std::scoped_lock lock(mutex_);
        if (!matches(message)) return false;
        queue_mesg(message);
    }
    if (event_) event_->queue_broadcast();
    return true;
}

void OSC_Address_Space::queue_mesg(const OSCMesg& message) {
    EM_log(LOG_FINE, "OSC address(%s): read: %zu write: %zu size: %zu", address_.c_str(), oldest_,
           slot(queued_), queue_.size());
    if (queued_ + kSpareSlots >= queue_.size()) {
        if (queue_.size() < kLargestQueueSize) {
            grow_queue(2 * queue_.size());
        } else {
            EM_log(LOG_INFO, "OSC_Address_Space(%s): message queue reached max size %zu...", address_.c_str(),
                   queue_.size());
            EM_log(LOG_INFO, "...(dropping oldest message %zu)", oldest_);
            oldest_ = slot(1);
            --queued_;
        }
    }
    // The slot after the newest: with 512 slots, oldest_ 510 and queued_ 3, it is 513 % 512 = 1.
    // The bytes are copied because `arguments` points into the packet.
    queue_[slot(queued_++)] = message.arguments;
}

void OSC_Address_Space::resizeQueue(size_t slots) {
    std::scoped_lock lock(mutex_);
    if (slots > queue_.size()) grow_queue(slots);
}

void OSC_Address_Space::grow_queue(size_t slots) {
    EM_log(LOG_INFO, "OSC_Address (%s) -- buffer full ( r:%zu , w:%zu, of %zu(x%zu) ), resizing...",
           address_.c_str(), oldest_, slot(queued_), queue_.size(), values_per_message_);
    // The oldest message must be at index 0 before the size, which is the modulus, changes: in a
    // ring of 4, messages in slots 3, 0, 1 move to 0, 1, 2.
    std::ranges::rotate(queue_, queue_.begin() + std::exchange(oldest_, 0));
    queue_.resize(slots);
}

void OSC_Address_Space::resizeData(size_t values) {
    std::scoped_lock lock(mutex_);
    // For types "iff", 2 gives 2, 9 gives 3 and 0 gives 1. Letters without a kind count too.
    values_per_message_ = std::max<size_t>(std::min(values, types_.size()), 1);
}

bool OSC_Address_Space::has_mesg() const {
    std::scoped_lock lock(mutex_);
    return queued_ > 0;
}

bool OSC_Address_Space::next_mesg() {
    {
        std::scoped_lock lock(mutex_);
        if (queued_ == 0) return false;
        // Trading the memory spares the audio thread an allocation.
        if (!current_) current_.emplace();
        // The slot gets the former message's memory, which a listener may then overwrite; views of
        // that message end here.
        current_->swap(queue_[oldest_]);
        oldest_ = slot(1);
        --queued_;
    }
    unread_ = OSC_Cursor(*current_);
    read_position_ = 0;
    pass_untyped_values();
    return true;
}

// With types "hTi" this skips 8 bytes for 'h' and none for 'T', and stops at position 2.
void OSC_Address_Space::pass_untyped_values() {
    while (kind_of(types_[read_position_]) == kUntyped) unread_.skip_argument(types_[read_position_++]);
}

bool OSC_Address_Space::vcheck(Kind wanted) const {
    if (!current_) {
        EM_log(LOG_SEVERE, "OscEvent: getVal(): nextMsg() must be called before reading data...");
        return false;
    }
    if (read_position_ >= values_per_message_) {
        EM_log(LOG_SEVERE, "OscEvent: read position %zu outside message ...", read_position_);
        return false;
    }
    const Kind found = kind_of(types_[read_position_]);
    if (found != wanted) {
        EM_log(LOG_SEVERE, "OscEvent: error -> message type %s != request type %s",
               osc_typename_strings[found], osc_typename_strings[wanted]);
    }
    return found == wanted;
}

template <class Value>
std::optional<Value> OSC_Address_Space::next_value(Kind kind, std::optional<Value> (OSC_Cursor::*read)()) {
    if (!vcheck(kind)) return std::nullopt;
    // The bytes are there: the message's types equal types_, and the parser has walked each
    // argument.
    const std::optional<Value> value = (unread_.*read)();
    ++read_position_;
    pass_untyped_values();
    return value;
}

int32_t OSC_Address_Space::next_int() {
    return next_value(kInteger, &OSC_Cursor::read_int).value_or(0);
}

float OSC_Address_Space::next_float() {
    return next_value(kFloat, &OSC_Cursor::read_float).value_or(0);
}

std::optional<std::string_view> OSC_Address_Space::next_string() {
    return next_value(kString, &OSC_Cursor::read_string);
}

std::optional<std::string> OSC_Address_Space::next_string_dup() {
    return std::optional<std::string>(next_string());
}

std::optional<std::string_view> OSC_Address_Space::next_blob() {
    return next_value(kBlob, &OSC_Cursor::read_blob);
}

}  // namespace murvo
