// Builds one Open Sound Control packet, a message or a nest of bundles, in storage that the caller owns.
//
// An operation that is refused leaves the packet as it was and puts its reason in `OSC_errorMessage`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace murvo {

struct OSCTimeTag {
    uint32_t seconds = 0;
    uint32_t fraction = 0;
    bool operator==(const OSCTimeTag&) const = default;
};

// The engine keeps no wall-clock time: every tag that it makes means "immediately".
constexpr OSCTimeTag OSCTT_Immediately() {
    return {0, 1};
}
constexpr OSCTimeTag OSCTT_CurrentTime() {
    return OSCTT_Immediately();
}
constexpr OSCTimeTag OSCTT_PlusSeconds(OSCTimeTag, float) {
    return OSCTT_Immediately();
}
constexpr OSCTimeTag OSCTT_BiggestPossibleTimeTag() {
    return {0xFFFFFFFF, 0xFFFFFFFF};
}
/// Negative, zero or positive as `a` is before, at or after `b`.
constexpr int64_t OSCTT_Compare(OSCTimeTag a, OSCTimeTag b) {
    return a.seconds == b.seconds ? int64_t{a.fraction} - b.fraction : int64_t{a.seconds} - b.seconds;
}

/// The numbers appear in error lines.
enum OSC_Error : int {
    OSC_OK,
    OSC_OVERFLOW,
    OSC_NESTED_TOO_DEEPLY,
    OSC_BUNDLE_IN_MESSAGE,
    OSC_BUNDLE_AFTER_END,
    OSC_NO_BUNDLE_TO_CLOSE,
    OSC_NO_BUNDLES_TO_CLOSE,
    OSC_SECOND_ADDRESS,
    OSC_ADDRESS_AFTER_END,
    OSC_WRONG_ARGUMENTS,
};

/// The reason for the last refusal of any writer. It belongs to the audio thread.
inline const char* OSC_errorMessage = "";

/// One more than the number of bundles that can be open at once.
inline constexpr int MAX_BUNDLE_NESTING = 32;

struct OSCbuf_struct {
    enum State { kEmpty, kSingleMessage, kInBundle, kMessageInBundle, kDone };

    std::span<char> storage;
    size_t written = 0;
    State state = kEmpty;
    int depth = 0;
    /// The size fields still to be filled in: that of the open message, and of the bundle at each depth.
    char* message_size = nullptr;
    std::array<char*, MAX_BUNDLE_NESTING> bundle_sizes{};
    /// The next letter of the open message's type-tag string; null when it has none.
    const char* next_type = nullptr;
    bool first_argument_untyped = false;
};

void OSC_initBuffer(OSCbuf_struct& buf, std::span<char> storage);
void OSC_resetBuffer(OSCbuf_struct& buf);

bool OSC_isBufferEmpty(const OSCbuf_struct& buf);
/// Whether the packet is a single message or a closed bundle.
bool OSC_isBufferDone(const OSCbuf_struct& buf);
size_t OSC_freeSpaceInBuffer(const OSCbuf_struct& buf);
size_t OSC_packetSize(const OSCbuf_struct& buf);
std::span<const char> OSC_getPacket(const OSCbuf_struct& buf);
/// The bytes that a string takes in a packet.
size_t OSC_effectiveStringLength(const char* text);

/// Refuses while the open message lacks an argument that its type tags promise.
OSC_Error OSC_checkEndOfArguments(const OSCbuf_struct& buf);
/// Refuses for lack of space.
OSC_Error OSC_overflow();

OSC_Error OSC_openBundle(OSCbuf_struct& buf, OSCTimeTag when);
OSC_Error OSC_closeBundle(OSCbuf_struct& buf);
OSC_Error OSC_closeAllBundles(OSCbuf_struct& buf);

/// Starts a message that has no type-tag string, and so takes any arguments.
OSC_Error OSC_writeAddress(OSCbuf_struct& buf, const char* address);
/// Starts a message whose arguments are checked against `types`, which begins with ','.
OSC_Error OSC_writeAddressAndTypes(OSCbuf_struct& buf, const char* address, const char* types);

OSC_Error OSC_writeIntArg(OSCbuf_struct& buf, int32_t value);
OSC_Error OSC_writeFloatArg(OSCbuf_struct& buf, float value);
OSC_Error OSC_writeFloatArgs(OSCbuf_struct& buf, std::span<const float> values);
OSC_Error OSC_writeStringArg(OSCbuf_struct& buf, const char* text);

}  // namespace murvo
