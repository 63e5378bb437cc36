/*
 * Formats numbers for streams and writes console text through C stdio, flushing once a piece of
 * text contains a newline.
 */
#include "vm/murvo_io.h"

#include "base/util_string.h"

namespace murvo {

std::string Murvo_IO::text_of(int value) {
    return itoa(value);
}

std::string Murvo_IO::text_of(double value) {
    return format("%g", printable(value));
}

void Murvo_IO_Console::write(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream_);
    if (text.find('\n') != text.npos) flush();
}

}  // namespace murvo
