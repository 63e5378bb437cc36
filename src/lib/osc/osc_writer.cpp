#include "lib/osc/osc_writer.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "base/murvo_errmsg.h"
#include "lib/osc/osc_format.h"

namespace murvo {
namespace {

using enum OSCbuf_struct::State;

// What a size field holds until its element is complete.
constexpr uint32_t kUnknownMessageSize = 0xBBBBBBBB;
constexpr uint32_t kUnknownBundleSize = 0xAAAAAAAA;

OSC_Error refuse(OSC_Error code, const char* reason) {
    OSC_errorMessage = reason;
    return code;
}

char* write_position(const OSCbuf_struct& buf) {
    return buf.storage.data() + buf.written;
}

/// Returns where the word went.
template <class Word>
char* put_word(OSCbuf_struct& buf, Word word) {
    static_assert(sizeof word == kOscWord);
    char* place = write_position(buf);
    store_bytes(place, word, std::endian::big);
    buf.written += kOscWord;
    return place;
}

/// Returns where the text went.
char* put_string(OSCbuf_struct& buf, const char* text) {
    char* place = write_position(buf);
    char* end = std::copy_n(text, std::strlen(text), place);
    buf.written = osc_padded(end + 1 - buf.storage.data());
    std::fill(end, write_position(buf), '\0');
    return place;
}

void fill_in_size(const OSCbuf_struct& buf, char* field) {
    store_bytes(field, static_cast<uint32_t>(write_position(buf) - field - kOscWord), std::endian::big);
}

void end_message(OSCbuf_struct& buf) {
    if (buf.state == kMessageInBundle) fill_in_size(buf, buf.message_size);
    buf.next_type = nullptr;
    buf.first_argument_untyped = false;
}

/// Inside a bundle a size field goes before each element.
bool has_room_for_element(const OSCbuf_struct& buf, size_t bytes) {
    return bytes + (buf.state == kEmpty ? 0 : kOscWord) <= OSC_freeSpaceInBuffer(buf);
}

/// Writes the address only if `bytes_to_follow` fit behind it.
OSC_Error start_message(OSCbuf_struct& buf, const char* address, size_t bytes_to_follow) {
    if (buf.state == kSingleMessage) {
        return refuse(OSC_SECOND_ADDRESS, "This packet is not a bundle, so you can't write another address");
    }
    if (buf.state == kDone) {
        return refuse(OSC_ADDRESS_AFTER_END, "This packet is finished; can't write another address");
    }
    if (const OSC_Error error = OSC_checkEndOfArguments(buf)) return error;
    if (!has_room_for_element(buf, OSC_effectiveStringLength(address) + bytes_to_follow))
        return OSC_overflow();

    end_message(buf);
    if (buf.state == kEmpty) {
        buf.state = kSingleMessage;
    } else {
        buf.message_size = put_word(buf, kUnknownMessageSize);
        buf.state = kMessageInBundle;
    }
    put_string(buf, address);
    return OSC_OK;
}

/// Ticks off the next type tag if an argument of this type and size may be written now.
OSC_Error admit_argument(OSCbuf_struct& buf, char type, size_t bytes) {
    if (bytes > OSC_freeSpaceInBuffer(buf)) return OSC_overflow();
    const bool message_open = buf.state == kSingleMessage || buf.state == kMessageInBundle;
    if (!message_open || (buf.next_type && *buf.next_type == '\0')) {
        return refuse(OSC_WRONG_ARGUMENTS, "According to the type tag I didn't expect any more arguments.");
    }
    if (buf.next_type) {
        if (*buf.next_type != type) {
            print_out("* Expected %c, string now %s\n", type, buf.next_type);
            return refuse(OSC_WRONG_ARGUMENTS,
                          "According to the type tag I expected an argument of a different type.");
        }
        ++buf.next_type;
    }
    buf.first_argument_untyped = false;
    return OSC_OK;
}

template <class Word>
OSC_Error write_word_argument(OSCbuf_struct& buf, char type, Word value) {
    const OSC_Error error = admit_argument(buf, type, kOscWord);
    if (!error) put_word(buf, value);
    return error;
}

}  // namespace

void OSC_initBuffer(OSCbuf_struct& buf, std::span<char> storage) {
    buf = {.storage = storage};
}

void OSC_resetBuffer(OSCbuf_struct& buf) {
    OSC_initBuffer(buf, buf.storage);
}

bool OSC_isBufferEmpty(const OSCbuf_struct& buf) {
    return buf.written == 0;
}

bool OSC_isBufferDone(const OSCbuf_struct& buf) {
    return buf.state == kDone || buf.state == kSingleMessage;
}

size_t OSC_freeSpaceInBuffer(const OSCbuf_struct& buf) {
    return buf.storage.size() - buf.written;
}

size_t OSC_packetSize(const OSCbuf_struct& buf) {
    return buf.written;
}

std::span<const char> OSC_getPacket(const OSCbuf_struct& buf) {
    return buf.storage.first(buf.written);
}

size_t OSC_effectiveStringLength(const char* text) {
    return osc_padded(std::strlen(text) + 1);
}

OSC_Error OSC_checkEndOfArguments(const OSCbuf_struct& buf) {
    if (!buf.next_type || *buf.next_type == '\0') return OSC_OK;
    return refuse(OSC_WRONG_ARGUMENTS, "According to the type tag I expected more arguments.");
}

OSC_Error OSC_overflow() {
    return refuse(OSC_OVERFLOW, "buffer overflow");
}

OSC_Error OSC_openBundle(OSCbuf_struct& buf, OSCTimeTag when) {
    if (buf.state == kSingleMessage) {
        return refuse(OSC_BUNDLE_IN_MESSAGE, "Can't open a bundle in a one-message packet");
    }
    if (buf.state == kDone) {
        return refuse(OSC_BUNDLE_AFTER_END, "This packet is finished; can't open a new bundle");
    }
    if (buf.depth + 1 >= MAX_BUNDLE_NESTING) {
        return refuse(OSC_NESTED_TOO_DEEPLY,
                      "Bundles nested too deeply; change MAX_BUNDLE_NESTING in OpenSoundControl");
    }
    if (const OSC_Error error = OSC_checkEndOfArguments(buf)) return error;
    if (!has_room_for_element(buf, kOscBundleHeader)) return OSC_overflow();

    end_message(buf);
    ++buf.depth;
    if (buf.state != kEmpty) buf.bundle_sizes[buf.depth] = put_word(buf, kUnknownBundleSize);
    put_string(buf, "#bundle");
    put_word(buf, when.seconds);
    put_word(buf, when.fraction);
    buf.state = kInBundle;
    return OSC_OK;
}

OSC_Error OSC_closeBundle(OSCbuf_struct& buf) {
    if (buf.depth == 0) return refuse(OSC_NO_BUNDLE_TO_CLOSE, "Can't close bundle; no bundle is open!");
    if (const OSC_Error error = OSC_checkEndOfArguments(buf)) return error;

    end_message(buf);
    if (buf.depth > 1) fill_in_size(buf, buf.bundle_sizes[buf.depth]);
    buf.state = --buf.depth == 0 ? kDone : kInBundle;
    return OSC_OK;
}

OSC_Error OSC_closeAllBundles(OSCbuf_struct& buf) {
    if (buf.depth == 0) return refuse(OSC_NO_BUNDLES_TO_CLOSE, "Can't close all bundles; no bundle is open!");
    while (buf.depth > 0) {
        if (const OSC_Error error = OSC_closeBundle(buf)) return error;
    }
    return OSC_OK;
}

OSC_Error OSC_writeAddress(OSCbuf_struct& buf, const char* address) {
    if (const OSC_Error error = start_message(buf, address, 0)) return error;
    buf.first_argument_untyped = true;
    return OSC_OK;
}

OSC_Error OSC_writeAddressAndTypes(OSCbuf_struct& buf, const char* address, const char* types) {
    if (const OSC_Error error = OSC_checkEndOfArguments(buf)) return error;
    if (const OSC_Error error = start_message(buf, address, OSC_effectiveStringLength(types))) return error;
    buf.next_type = put_string(buf, types) + 1;
    return OSC_OK;
}

OSC_Error OSC_writeIntArg(OSCbuf_struct& buf, int32_t value) {
    return write_word_argument(buf, 'i', value);
}

OSC_Error OSC_writeFloatArg(OSCbuf_struct& buf, float value) {
    return write_word_argument(buf, 'f', value);
}

OSC_Error OSC_writeFloatArgs(OSCbuf_struct& buf, std::span<const float> values) {
    if (values.size_bytes() > OSC_freeSpaceInBuffer(buf)) return OSC_overflow();
    OSCbuf_struct extended = buf;
    for (const float value : values) {
        if (const OSC_Error error = OSC_writeFloatArg(extended, value)) return error;
    }
    buf = extended;
    return OSC_OK;
}

OSC_Error OSC_writeStringArg(OSCbuf_struct& buf, const char* text) {
    // A receiver would take a leading ',' in this place for type tags, unless it is doubled.
    const bool escape = buf.first_argument_untyped && text[0] == ',';
    const size_t bytes = OSC_effectiveStringLength(text) + (escape ? kOscWord : 0);
    if (const OSC_Error error = admit_argument(buf, 's', bytes)) return error;
    if (escape) buf.storage[buf.written++] = ',';
    put_string(buf, text);
    return OSC_OK;
}

}  // namespace murvo
