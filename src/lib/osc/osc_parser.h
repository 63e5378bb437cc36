// Takes Open Sound Control packets apart, in place. The bytes come from the network and may be anything.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace murvo {

/// Reads the items of a packet in turn. A read that would pass the end gives nothing.
class OSC_Cursor {
public:
    OSC_Cursor() = default;
    explicit OSC_Cursor(std::span<const char> bytes) : rest_(bytes.data(), bytes.size()) {}

    std::string_view rest() const { return rest_; }

    /// Also passes the padding, which the last item may lack.
    std::optional<std::string_view> read_bytes(size_t count);
    std::optional<int32_t> read_int();
    std::optional<float> read_float();
    /// The view is followed by its NUL.
    std::optional<std::string_view> read_string();
    std::optional<std::string_view> read_blob();
    /// Passes an argument of a type that `is_osc_type` knows.
    bool skip_argument(char type);

private:
    std::string_view rest_;
};

/// Whether a type tag is one of the standard's, so that the size of its argument is known.
bool is_osc_type(char type);

/// A message, as views into its packet.
struct OSCMesg {
    std::string_view address;
    /// The type tags without their ','. Nothing when the message has none, or one that is not known.
    std::optional<std::string_view> types;
    /// Holds every argument that `types` promises.
    std::string_view arguments;
};

/// Nothing when the bytes end before the message does.
std::optional<OSCMesg> parse_osc_message(std::span<const char> bytes);

/// Visits the messages of a packet in their order. A malformed element ends the bundle that holds it.
void parse_osc_packet(std::span<const char> packet, const std::function<void(const OSCMesg&)>& visit);

}  // namespace murvo
