// The command protocol's client: turns command-line words into a request to a running engine.
#pragma once

#include <span>
#include <string>

#include "base/murvo_errmsg.h"
#include "host/otf/otf_wire.h"

namespace murvo {

/// The log level of the line about connecting to another computer.
inline int g_otf_log = LOG_INFO;

/// Null, after a line, on failure.
Socket otf_send_connect(const std::string& host, int port);

/// Sends `packet`, an add or a replace, and then the file that `spec` names. `operation` is for messages.
bool otf_send_file(const std::string& spec, Net_Msg packet, const char* operation, mz_socket_& socket);

/// Sends the command at `words[index]`, such as "--add", and moves `index` over the words that it takes.
/// True when a request went out, even if the reply, which is printed, was a refusal or never came.
bool otf_send_cmd(std::span<const std::string> words, size_t& index, const std::string& host, int port,
                  bool* is_command = nullptr);

}  // namespace murvo
