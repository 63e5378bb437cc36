// MIDI record files: no header, and for each message its four bytes and its time in samples as a
// little-endian double. They belong to the audio thread.
#pragma once

#include <set>
#include <string>

#include "lib/midi/midi_msg.h"

namespace murvo {

class MidiRecordFile {
public:
    using Registry = std::set<MidiRecordFile*>;

    MidiRecordFile(const MidiRecordFile&) = delete;
    ~MidiRecordFile() { close(); }

    /// Closes the present file first, and starts at the first record.
    bool open(const std::string& path);
    bool close();

protected:
    /// While it is open the object is in `registry`, if there is one.
    MidiRecordFile(int open_flags, Registry* registry) : open_flags_(open_flags), registry_(registry) {}

    /// Nothing is buffered, so the file is complete up to the last write that succeeded.
    bool write(const MidiMsg& message, double time);
    /// Fills in as much as the file still has, and moves past it: the rest of a cut record keeps what the
    /// caller gave.
    bool read(MidiMsg& message, double& time);

private:
    bool was_whole_write(long transferred);

    int open_flags_;
    Registry* registry_;
    int descriptor_ = -1;
};

/// Reads and writes at one position. It creates a missing file and overwrites the records of an existing one.
class MidiRW : public MidiRecordFile {
public:
    MidiRW();
    using MidiRecordFile::read;
    using MidiRecordFile::write;
};

/// Writes a new file.
class MidiMsgOut : public MidiRecordFile {
public:
    MidiMsgOut();
    using MidiRecordFile::write;
};

class MidiMsgIn : public MidiRecordFile {
public:
    MidiMsgIn();
    using MidiRecordFile::read;
};

/// Closes every file that is open for writing.
void midirw_detach();
/// Closes the file of every `MidiMsgOut`.
void out_detach();

}  // namespace murvo
