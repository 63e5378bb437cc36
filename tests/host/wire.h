// The command protocol's packets as bytes, written here apart from the engine's own code for them.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace murvo::test {

inline constexpr size_t kPacketSize = 536;
enum Code { kAdd = 1, kRemove, kRemoveAll, kReplace, kStatus, kKill = 7, kTime, kResetId, kDone, kAbort };

struct Packet {
    int32_t type = 0, param = 0, param2 = 0, param3 = 0, length = 0;
    /// Without the zeros at its end.
    std::string buffer{};

    std::string bytes() const {
        std::string bytes = "\x8C\x8C\xC8\xC8";
        for (const int32_t word : {type, param, param2, param3, length}) {
            for (const int shift : {24, 16, 8, 0}) bytes += static_cast<char>(word >> shift);
        }
        bytes += buffer;
        bytes.resize(kPacketSize);
        return bytes;
    }

    /// A packet with the wrong size or tag has the type -1.
    static Packet from(const std::string& bytes) {
        if (bytes.size() != kPacketSize || !bytes.starts_with("\x8C\x8C\xC8\xC8")) return {.type = -1};
        const auto word = [&](int offset) {
            int32_t value = 0;
            for (const unsigned char byte : bytes.substr(offset, 4)) value = value << 8 | byte;
            return value;
        };
        const std::string buffer = bytes.substr(24);
        return {word(4),  word(8),  word(12),
                word(16), word(20), buffer.substr(0, buffer.find_last_not_of('\0') + 1)};
    }

    bool operator==(const Packet&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Packet& p) {
        return out << '{' << p.type << ", " << p.param << ", " << p.param2 << ", " << p.param3 << ", "
                   << p.length << ", \"" << p.buffer << "\"}";
    }
};

inline const Packet kSuccess{.param = 1, .buffer = "success"};

}  // namespace murvo::test
