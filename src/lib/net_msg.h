// The packet of the command protocol. The Machine library fills it in memory; the host sends it over TCP.
#pragma once

#include <cstdint>
#include <string_view>

namespace murvo {

/// The commands that the protocol adds to the machine's own, `Murvo_Msg_Type`.
enum Net_Msg_Type : uint32_t {
    MSG_DONE = 10,   ///< ends a request
    MSG_ABORT = 11,  ///< ends the shred that is executing, without waiting in the queue
};

/// An add or a replace announces a file; data packets with its bytes follow.
struct Net_Msg {
    static constexpr uint32_t kTag = 0x8C8CC8C8;
    static constexpr int32_t kCapacity = 512;
    /// As `param2` of a data packet: the sender could not read on.
    static constexpr int32_t kReadError = -1;

    /// The text in `buffer`, less its last character when a peer has left it unterminated.
    std::string_view text() const {
        const std::string_view all(buffer, kCapacity - 1);
        return all.substr(0, all.find('\0'));
    }
    /// Stores as much as fits. False when that is not all.
    bool set_text(std::string_view text) {
        buffer[text.copy(buffer, kCapacity - 1)] = '\0';
        return text.size() < kCapacity;
    }

    uint32_t tag = kTag;
    uint32_t type = 0;
    int32_t param = 0;   ///< a shred id; in a reply, 1 for success
    int32_t param2 = 0;  ///< the bytes of the file that come after this packet
    int32_t param3 = 0;  ///< the bytes read into a data packet
    int32_t length = 0;  ///< the bytes to take from a data packet
    /// A file spec ("name:argument:..."), bytes of the file, or the reply's text.
    char buffer[kCapacity] = {};
};
static_assert(sizeof(Net_Msg) == 536);

/// Puts a file spec into the packet. False, after a line, when it is too long: a part would be another file.
bool set_file_spec(Net_Msg& packet, std::string_view spec);

}  // namespace murvo
