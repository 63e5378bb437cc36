#include "base/standard_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace murvo {

// The lock of the C library's stream is the only one that all copies of the engine share.
bool StandardInput::take_turn() {
    return has_turn_ = has_turn_ || ftrylockfile(stdin) == 0;
}

StandardInput::~StandardInput() {
    if (has_turn_) funlockfile(stdin);
}

StandardInput::Result StandardInput::read(char& byte) {
    pollfd input = {.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
    if (!take_turn() || poll(&input, 1, 0) <= 0) return Result::Nothing;
    const ssize_t count = ::read(STDIN_FILENO, &byte, 1);
    if (count >= 0) return count == 1 ? Result::Byte : Result::End;
    return errno == EINTR || errno == EAGAIN ? Result::Nothing : Result::Error;
}

}  // namespace murvo
