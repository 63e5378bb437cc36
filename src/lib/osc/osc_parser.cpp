/*
 * Walks a packet from front to back with a cursor and hands out views into its bytes, so the
 * packet must outlive them. parse_osc_packet descends through nested bundles and calls the visitor
 * for each message. parse_osc_message steps over each argument once, which proves that later
 * readers will find them all.
 */
#include "lib/osc/osc_parser.h"

#include <algorithm>

#include "base/byte_order.h"
#include "lib/osc/osc_format.h"

namespace murvo {
namespace {

/// Bounds the recursion. No datagram that a listener receives has room to nest deeper.
constexpr int kDeepestBundle = 512;

// Size 0 is an answer, for tags that carry no bytes. Nothing means that the length is in the data
// or the tag is unknown.
std::optional<size_t> fixed_argument_size(char type) {
    const auto among = [type](std::string_view types) { return types.find(type) != types.npos; };
    if (among("ifcrm")) return kOscWord;
    if (among("htd")) return 2 * kOscWord;
    if (among("TFNI")) return 0;
    return std::nullopt;
}

/// False when the element is malformed.
bool parse_element(std::span<const char> element, const std::function<void(const OSCMesg&)>& visit,
                   int depth) {
    if (element.empty() || element.front() != '#') {
        const std::optional<OSCMesg> message = parse_osc_message(element);
        if (message) visit(*message);
        return message.has_value();
    }
    OSC_Cursor bundle(element);
    if (depth == kDeepestBundle || !bundle.read_bytes(kOscBundleHeader)) return false;
    // A size and that many bytes: an element is framed as a blob is.
    while (const auto inner = bundle.read_blob()) {
        // If the second of three elements is malformed, the first has been visited and the third
        // is not. The enclosing bundle still goes on, since this one returns true.
        if (inner->size() % kOscWord != 0 || !parse_element(*inner, visit, depth + 1)) break;
    }
    return true;
}

}  // namespace

std::optional<std::string_view> OSC_Cursor::read_bytes(size_t count) {
    if (count > rest_.size()) return std::nullopt;
    const std::string_view bytes = rest_.substr(0, count);
    // An item of 5 bytes passes 8, or whatever is left when the packet ends sooner.
    rest_.remove_prefix(std::min(osc_padded(count), rest_.size()));
    return bytes;
}

std::optional<int32_t> OSC_Cursor::read_int() {
    const auto word = read_bytes(kOscWord);
    if (!word) return std::nullopt;
    return load_bytes<int32_t>(word->data(), std::endian::big);
}

std::optional<float> OSC_Cursor::read_float() {
    const auto bits = read_int();
    if (!bits) return std::nullopt;
    return std::bit_cast<float>(*bits);
}

std::optional<std::string_view> OSC_Cursor::read_string() {
    const size_t length = rest_.find('\0');
    if (length == rest_.npos) return std::nullopt;
    // The NUL was found, so this read cannot fail. "/abc" counts 5 bytes with its NUL and passes
    // 8.
    return read_bytes(length + 1)->substr(0, length);
}

std::optional<std::string_view> OSC_Cursor::read_blob() {
    const auto size = read_int();
    // A negative size is refused before it can turn into a huge size_t.
    if (!size || *size < 0) return std::nullopt;
    return read_bytes(*size);
}

// Whatever has no fixed size and is not 'b' is read as a string, so unknown tags must be sorted
// out beforehand.
bool OSC_Cursor::skip_argument(char type) {
    if (const auto size = fixed_argument_size(type)) return read_bytes(*size).has_value();
    return (type == 'b' ? read_blob() : read_string()).has_value();
}

bool is_osc_type(char type) {
    return fixed_argument_size(type) || type == 's' || type == 'S' || type == 'b';
}

std::optional<OSCMesg> parse_osc_message(std::span<const char> bytes) {
    OSC_Cursor cursor(bytes);
    const auto address = cursor.read_string();
    if (!address) return std::nullopt;
    if (!cursor.rest().starts_with(',')) return OSCMesg{*address, std::nullopt, cursor.rest()};

    const auto tags = cursor.read_string();
    if (!tags) return std::nullopt;
    const std::string_view types = tags->substr(1);
    std::string_view arguments = cursor.rest();
    for (const char type : types) {
        // Without the size of this argument the later ones cannot be found, so all the bytes are
        // handed on untyped.
        if (!is_osc_type(type)) return OSCMesg{*address, std::nullopt, arguments};
        if (!cursor.skip_argument(type)) return std::nullopt;
    }
    // Drops what follows the last argument: for types "i" and 12 bytes, 4 remain.
    arguments.remove_suffix(cursor.rest().size());
    return OSCMesg{*address, types, arguments};
}

void parse_osc_packet(std::span<const char> packet, const std::function<void(const OSCMesg&)>& visit) {
    parse_element(packet, visit, 0);
}

}  // namespace murvo
