// Streams: the base that the stream operators call, and the two console streams.
#pragma once

#include <cstdio>
#include <string_view>

#include "vm/murvo_oo.h"

namespace murvo {

/// By itself an inert stream: never good, always at its end, and deaf to what is written.
class Murvo_IO : public Murvo_Object {
public:
    static constexpr int READ_INT32 = 1, READ_INT16 = 2, READ_INT8 = 4;
    static constexpr int MODE_SYNC = 0, MODE_ASYNC = 1;

    virtual bool good() { return false; }
    virtual void close() {}
    virtual void flush() {}
    virtual int mode() { return MODE_SYNC; }
    virtual void mode(int /*flag*/) {}
    virtual Ref<Murvo_String> readLine() { return nullptr; }
    virtual int readInt(int /*flags*/) { return 0; }
    virtual double readFloat() { return 0.0; }
    virtual bool readString(std::string& out) {
        out.clear();
        return false;
    }
    virtual bool eof() { return true; }
    virtual void write(std::string_view /*text*/) {}
    // Unless a stream knows better, numbers are written as text.
    virtual void write(int value) { write(text_of(value)); }
    virtual void write(double value) { write(text_of(value)); }

protected:
    static std::string text_of(int value);
    static std::string text_of(double value);
};

/// `mzout` and `mzerr`. The machine owns one of each.
class Murvo_IO_Console final : public Murvo_IO {
public:
    explicit Murvo_IO_Console(FILE* stream) : stream_(stream) {}

    bool good() override { return !std::ferror(stream_); }
    void flush() override { std::fflush(stream_); }
    void write(std::string_view text) override;
    using Murvo_IO::write;

private:
    FILE* stream_;
};

}  // namespace murvo
