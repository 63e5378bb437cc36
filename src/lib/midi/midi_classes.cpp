/*
 * Exposes MIDI messages, ports and record files to scripts. Registering MidiMsg fills in the
 * member offsets, through which `from_script` and `to_script` copy between a script's object and
 * the C++ `MidiMsg`. The send, receive, read and write functions are adapters around those two, so
 * `init_class_Midi` has to run before any of them is used.
 */
#include "lib/midi/midi_classes.h"

#include "lib/device_rows.h"
#include "lib/midi/midi_files.h"
#include "lib/midi/midiio_rtmidi.h"

namespace murvo {
namespace {

// Written by `init_class_Midi` and shared by all conversions; entry 0 belongs to data1, entry 2 to
// data3.
std::array<uint32_t, 3> MidiMsg_offset_data;
uint32_t MidiMsg_offset_when;

MidiMsg from_script(Murvo_Object& object) {
    const auto data = [&](int n) { return load<int>(&object.member(MidiMsg_offset_data[n])); };
    return {data(0), data(1), data(2)};
}

void to_script(const MidiMsg& message, Murvo_Object& object) {
    for (size_t n = 0; n < MidiMsg_offset_data.size(); ++n) {
        store(&object.member(MidiMsg_offset_data[n]), message.data[n]);
    }
}

// When nothing is received the script's message keeps its old contents, unlike in `read_record`.
bool MidiIn_recv(MidiIn& in, Murvo_Object& object) {
    MidiMsg message;
    if (!in.recv(message)) return false;
    to_script(message, object);
    return true;
}

int MidiOut_send(MidiOut& out, Murvo_Object& object) {
    return out.send(from_script(object));
}

// The time comes from the script's argument; the `when` member of the message is not consulted.
template <class File>
bool write_record(File& file, Murvo_Object& object, double time) {
    return file.write(from_script(object), time);
}

/// A read that fails leaves zeros in the script's message.
template <class File>
bool read_record(File& file, Murvo_Object& object) {
    MidiMsg message;
    double time = 0;
    // The result is held back so that both stores run even after a failed read.
    const bool read = file.read(message, time);
    to_script(message, object);
    store(&object.member(MidiMsg_offset_when), time);
    return read;
}

template <class File>
void file_rows(Binding<File>& file) {
    file.template method<&File::open>("int open(string filename)")
        .template method<&File::close>("int close()");
}

}  // namespace

// The `&&` chain stops at the first class that fails. MidiMsg comes first because the later
// signatures name it.
bool init_class_Midi(Murvo_Env& env) {
    return declare_class(env, "MidiMsg")
               .member("int data1", MidiMsg_offset_data[0])
               .member("int data2", MidiMsg_offset_data[1])
               .member("int data3", MidiMsg_offset_data[2])
               .member("time when", MidiMsg_offset_when)
               .end() &&
           declare_class<MidiIn>(env, "MidiIn", "Event")
               .method<&MidiIn::open>("int open(int port)")
               .with(device_rows<MidiIn>)
               .method<MidiIn_recv>("int recv(MidiMsg msg)")
               .method("int can_wait()", [](MidiIn& in) { return in.empty(); })
               .end() &&
           declare_class<MidiOut>(env, "MidiOut")
               .method<&MidiOut::open>("int open(int port)")
               .with(device_rows<MidiOut>)
               .method<MidiOut_send>("int send(MidiMsg msg)")
               .end();
}

// `MidiRW` gets both directions, the other two one each, from the same templates.
bool init_class_MidiRW(Murvo_Env& env) {
    return declare_class<MidiRW>(env, "MidiRW")
               .with(file_rows<MidiRW>)
               .method<write_record<MidiRW>>("int write(MidiMsg msg, time t)")
               .method<read_record<MidiRW>>("int read(MidiMsg msg)")
               .end() &&
           declare_class<MidiMsgOut>(env, "MidiMsgOut")
               .with(file_rows<MidiMsgOut>)
               .method<write_record<MidiMsgOut>>("int write(MidiMsg msg, time t)")
               .end() &&
           declare_class<MidiMsgIn>(env, "MidiMsgIn")
               .with(file_rows<MidiMsgIn>)
               .method<read_record<MidiMsgIn>>("int read(MidiMsg msg)")
               .end();
}

}  // namespace murvo
