/*
 * Holds the services the toolkit's blocks share: error objects, the rate, the sample folder, byte
 * swaps and messages. Errors pass through handleError, which prints and may throw, while warn only
 * prints.
 */
#include "toolkit/zil.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/murvo_errmsg.h"
#include "base/numeric.h"
#include "base/util_string.h"

namespace murvo::zil {

namespace {
std::string rawwavepath = "../../rawwaves/";
}

// The copy adds no terminator. It stops at 255 characters, so the last zero of the cleared array
// ends the text.
ZilError::ZilError(std::string_view message, TYPE type) : errorType_(type) {
    message.copy(messageText_, sizeof messageText_ - 1);
}

void ZilError::printMessage() const {
    print_out("%s\n", messageText_);
}

void Zil::setSampleRate(double rate) {
    if (rate > 0) srate = rate;
}

std::string Zil::rawwavePath() {
    return rawwavepath;
}

// An empty path keeps the present folder; "raw" becomes "raw/".
void Zil::setRawwavePath(std::string path) {
    if (!path.empty()) rawwavepath = std::move(path);
    if (!rawwavepath.ends_with('/')) rawwavepath += '/';
}

void Zil::swap16(unsigned char* bytes) {
    std::reverse(bytes, bytes + 2);
}

void Zil::swap32(unsigned char* bytes) {
    std::reverse(bytes, bytes + 4);
}

void Zil::swap64(unsigned char* bytes) {
    std::reverse(bytes, bytes + 8);
}

// Multiplying by a double avoids integer wraparound: 5 milliseconds become 5000.0 microseconds.
void Zil::sleep(unsigned long milliseconds) {
    std::this_thread::sleep_for(std::chrono::microseconds(saturate<uint32_t>(milliseconds * 1000.0)));
}

// QUIET_NOTICE must leave before the print, since the later test would throw for it.
void Zil::handleError(const std::string& message, ZilError::TYPE type) {
    if (type == ZilError::QUIET_NOTICE) return;
    print_err("%s\n", message.c_str());
    if (type != ZilError::NOTICE) throw ZilError(message, type);
}

void warn(const char* pattern, ...) {
    va_list values;
    va_start(values, pattern);
    const std::string text = vformat(pattern, values);
    va_end(values);
    print_err("[murvo](via ZIL): %s\n", text.c_str());
}

}  // namespace murvo::zil
