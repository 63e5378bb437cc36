/*
 * Turns MIDI messages and their times into fixed-size records and moves them with single
 * unbuffered system calls, so the descriptor's own offset is the only position kept. Opening a
 * writable file enters the object in its class's registry and closing takes it out. The detach
 * functions walk those registries to close files whose owners still exist.
 */
#include "lib/midi/midi_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "base/byte_order.h"
#include "base/file_access.h"
#include "base/murvo_errmsg.h"

namespace murvo {
namespace {

constexpr long kTimeOffset = sizeof(MidiMsg::data);
// 4 + 8 = 12 bytes, with the time at offset 4; nothing pads the two parts as a struct would.
constexpr long kRecordSize = kTimeOffset + sizeof(double);
using Record = std::array<uint8_t, kRecordSize>;

/// The open files of one class. Never destroyed, since a file may be closed as late as the process's exit.
template <class File>
MidiRecordFile::Registry& open_files() {
    static auto& registry = *new MidiRecordFile::Registry;
    return registry;
}

// `close` erases the object from this set, so the loop takes the first element afresh each time;
// an iterator kept across the call would be invalid. It ends because only objects with an open
// descriptor are in the set.
void close_all(MidiRecordFile::Registry& registry) {
    while (!registry.empty()) (*registry.begin())->close();
}

Record to_record(const MidiMsg& message, double time) {
    Record record;
    std::ranges::copy(message.data, record.begin());
    store_bytes(&record[kTimeOffset], time, std::endian::little);
    return record;
}

void from_record(const Record& record, MidiMsg& message, double& time) {
    std::copy_n(record.begin(), kTimeOffset, message.data.begin());
    time = load_bytes<double>(&record[kTimeOffset], std::endian::little);
}

}  // namespace

bool MidiRecordFile::open(const std::string& path) {
    close();
    descriptor_ = open_without_waiting(path, open_flags_);
    if (descriptor_ < 0) return false;
    if (registry_) registry_->insert(this);
    return true;
}

bool MidiRecordFile::close() {
    if (descriptor_ < 0) return false;
    if (registry_) registry_->erase(this);
    // The descriptor becomes -1 even if the system call fails, so a second close does nothing and
    // returns false.
    return ::close(std::exchange(descriptor_, -1)) == 0;
}

bool MidiRecordFile::write(const MidiMsg& message, double time) {
    if (descriptor_ < 0) return false;
    const Record record = to_record(message, time);
    return was_whole_write(::write(descriptor_, record.data(), record.size()));
}

bool MidiRecordFile::read(MidiMsg& message, double& time) {
    if (descriptor_ < 0) return false;
    // Starting from the caller's values makes a short read harmless to the rest: after 4 bytes the
    // message is new and the time is the old one. At the end of the file both come back unchanged.
    Record record = to_record(message, time);
    const long count = ::read(descriptor_, record.data(), record.size());
    from_record(record, message, time);
    return count == kRecordSize;
}

/// Steps back over a part of a record, which would put all later ones out of line.
bool MidiRecordFile::was_whole_write(long transferred) {
    // If 5 of 12 bytes went out, this moves back 5, and the next write starts on the same record
    // boundary.
    if (transferred > 0 && transferred < kRecordSize) ::lseek(descriptor_, -transferred, SEEK_CUR);
    return transferred == kRecordSize;
}

MidiRW::MidiRW() : MidiRecordFile(O_RDWR | O_CREAT, &open_files<MidiRW>()) {}

MidiMsgOut::MidiMsgOut() : MidiRecordFile(O_WRONLY | O_CREAT | O_TRUNC, &open_files<MidiMsgOut>()) {}

// Without a registry, input files stay open through both detach functions.
MidiMsgIn::MidiMsgIn() : MidiRecordFile(O_RDONLY, nullptr) {}

void midirw_detach() {
    EM_log(LOG_INFO, "detaching MIDI devices...");
    close_all(open_files<MidiRW>());
    out_detach();
}

void out_detach() {
    close_all(open_files<MidiMsgOut>());
}

}  // namespace murvo
