/*
 * Carries out stream reads, stream writes and the branch on whether a stream is readable, and
 * prints stack values for debugging. Reads and writes find the stream two slots below the top with
 * their operand above it, check for null before using either, and pop just the operand. The branch
 * consumes both of its slots. The two prints leave the stack alone and share one formatter, which
 * is told whether the value is printed by itself.
 */
#include "vm/instr/streams.h"

#include "base/murvo_errmsg.h"
#include "base/util_string.h"
#include "vm/instr/strings.h"
#include "vm/murvo_io.h"

namespace murvo::instr {
namespace {

template <class T>
Flow raise_null_stream(Registers& r, const char* direction) {
    const char* what = std::is_pointer_v<T> ? "string" : std::is_same_v<T, int> ? "int" : "float";
    return raise_null(*r.shred, format("IO %s %s", direction, what).c_str());
}

/// The text of a string, or null for a null string and for any other value.
const char* text_in(const Murvo_Type& type, const Slot* value) {
    return isa(&type, &t_string) && value->object ? load<Murvo_String*>(value)->str.c_str() : nullptr;
}

// With `alone`, strings are quoted and other references print in decimal; in a list, text is bare
// and references are in hex. A null string has no text and falls through to the last line, so it
// shows as 0 or 0x0.
std::string shown(const Murvo_Type& type, const Slot* value, bool alone) {
    switch (type.kind()) {
    case Kind::Void: return "...";
    case Kind::Int: return itoa(load<int>(value));
    case Kind::Float: return ftoa(value->real, 6);
    case Kind::Pair: {
        const double first = printable(value[0].real), second = printable(value[1].real);
        // A pair that is not complex has its second part shown in units of pi: (1, kPi / 2) gives
        // %(1.0000,0.5000*pi).
        return type.type_id == te_complex ? format("#(%.4f,%.4f)", first, second)
                                          : format("%%(%.4f,%.4f*pi)", first, second / kPi);
    }
    case Kind::Reference: break;
    }
    if (const char* text = text_in(type, value)) return alone ? format("\"%s\"", text) : text;
    return format(alone ? "%lu" : "0x%lx", reinterpret_cast<unsigned long>(value->object));
}

}  // namespace

template <class T>
Flow read_stream(Registers& r) {
    auto* stream = load<Murvo_IO*>(r.sp - 2);
    Slot* variable = r.sp[-1].address;
    if (!stream || (std::is_pointer_v<T> && !variable->object)) return raise_null_stream<T>(r, "input");
    if constexpr (std::is_pointer_v<T>) {
        // The variable may hold a literal, which writable_string swaps for a copy first, so that
        // the read cannot change the text for other holders of that literal.
        stream->readString(writable_string(*variable).str);
    } else if constexpr (std::is_same_v<T, int>) {
        store(variable, stream->readInt(Murvo_IO::READ_INT32));
    } else {
        store(variable, stream->readFloat());
    }
    --r.sp;
    return Flow::Next;
}

template Flow read_stream<int>(Registers&);
template Flow read_stream<double>(Registers&);
template Flow read_stream<Murvo_String*>(Registers&);

template <class T>
Flow write_stream(Registers& r) {
    auto* stream = load<Murvo_IO*>(r.sp - 2);
    const T value = load<T>(r.sp - 1);
    if (!stream || (std::is_pointer_v<T> && !value)) return raise_null_stream<T>(r, "output");
    if constexpr (std::is_pointer_v<T>) {
        stream->write(value->str.c_str());
        value->release();
    } else {
        stream->write(value);
    }
    --r.sp;
    return Flow::Next;
}

template Flow write_stream<int>(Registers&);
template Flow write_stream<double>(Registers&);
template Flow write_stream<Murvo_String*>(Registers&);

template <bool when_equal>
Flow branch_on_stream(Registers& r) {
    auto* stream = load<Murvo_IO*>(r.sp - 2);
    // This is 0 or 1, so a readable stream equals n = 1, and a null, closed or exhausted one
    // equals n = 0. Any other n is unequal in both cases.
    const int readable = stream && stream->good() && !stream->eof();
    const bool equal = readable == load<int>(r.sp - 1);
    release(stream);
    r.sp -= 2;
    return equal == when_equal ? jump(r) : Flow::Next;
}

template Flow branch_on_stream<true>(Registers&);
template Flow branch_on_stream<false>(Registers&);

Flow print_value(Registers& r) {
    const auto& type = r.ip->record<Murvo_Type>();
    const Slot* value = r.sp - slots_of(type.kind());
    print_err("%s :%s(%s)\n", shown(type, value, true).c_str(), text_in(type, value) ? " " : "",
              type.str().c_str());
    return Flow::Next;
}

Flow print_values(Registers& r) {
    const auto& types = r.ip->record<Type_List>();
    const Slot* value = r.sp;
    // The last value lies nearest the top, so this pass steps down to the first and the next walks
    // up in list order. An int followed by a pair starts at sp - 3, and the pair at sp - 2.
    for (const Murvo_Type* type : types) value -= slots_of(type->kind());
    std::string line;
    for (const Murvo_Type* type : types) {
        line += shown(*type, value, false) + ' ';
        value += slots_of(type->kind());
    }
    print_err("%s\n", line.c_str());
    return Flow::Next;
}

}  // namespace murvo::instr
