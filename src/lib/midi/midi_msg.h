// One MIDI message, as ports and record files pass it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace murvo {

struct MidiMsg {
    /// The status byte, two data bytes and a spare 0.
    std::array<uint8_t, 4> data{};

    MidiMsg() = default;
    /// Keeps the low eight bits of each number.
    MidiMsg(int status, int data1, int data2)
        : data{static_cast<uint8_t>(status), static_cast<uint8_t>(data1), static_cast<uint8_t>(data2)} {}
    bool operator==(const MidiMsg&) const = default;

    /// The bytes that go on the wire. One more would, by running status, be a second message.
    size_t size() const {
        const uint8_t status = data[0];
        const bool program_or_pressure = status >= 0xC0 && status < 0xE0;
        const bool time_code_or_song_select = status == 0xF1 || status == 0xF3;
        if (program_or_pressure || time_code_or_song_select) return 2;
        return status >= 0xF4 ? 1 : 3;
    }
};

}  // namespace murvo
