/*
 * Turns the shell's operations on a virtual machine into commands sent to a host and port. The
 * public operations that act on the machine go through `request`, which puts the command word
 * before the arguments and adds the given failure text to `result` if sending fails. The only
 * state is the address, so nothing is contacted until the first operation.
 */
#include "host/shell/shell_vm.h"

#include "base/util_string.h"
#include "host/otf/otf_client.h"

namespace murvo {

// Stores the address unchecked and opens no connection, so a wrong host shows up only when a
// request is sent.
bool Murvo_Shell_Network_VM::init(std::string host, int port) {
    host_ = std::move(host);
    port_ = port;
    return true;
}

// The copy has its own host and port, so a saved machine does not change when the original is
// replaced or destroyed.
std::unique_ptr<Murvo_Shell_VM> Murvo_Shell_Network_VM::copy() const {
    return std::make_unique<Murvo_Shell_Network_VM>(*this);
}

bool Murvo_Shell_Network_VM::add_shred(const Arguments& files, std::string& result) {
    return request("+", files, "add: error: command failed\n", result);
}

bool Murvo_Shell_Network_VM::remove_shred(const Arguments& ids, std::string& result) {
    return request("-", ids, "remove: error: command failed\n", result);
}

bool Murvo_Shell_Network_VM::remove_all(std::string& result) {
    return request("--removeall", {}, "removeall: error: command failed\n", result);
}

bool Murvo_Shell_Network_VM::remove_last(std::string& result) {
    return request("--", {}, "removelast: error: command failed\n", result);
}

bool Murvo_Shell_Network_VM::replace_shred(const Arguments& id_and_file, std::string& result) {
    // Too short a list is refused before anything is sent, so the other side sees no half request.
    if (id_and_file.size() < 2) {
        result += "replace: error: insufficient arguments...\n";
        return false;
    }
    const bool sent = request("--replace", id_and_file, "replace: error: command failed\n", result);
    // Only the first id and file count, but only an odd number of arguments draws the warning.
    if (id_and_file.size() % 2 == 0) return sent;
    result += "repalce: warning: ignoring excess arguments\n";
    return false;
}

bool Murvo_Shell_Network_VM::status(std::string& result) {
    return request("--status", {}, "status: error: command failed\n", result);
}

bool Murvo_Shell_Network_VM::kill(std::string& result) {
    return request("--kill", {}, "kill: error: command failed", result);
}

std::string Murvo_Shell_Network_VM::fullname() const {
    return format("%s:%u", host_.c_str(), port_);
}

// Takes `arguments` by value because the command word is inserted into it: adding {"a", "b"} sends
// {"+", "a", "b"} and leaves the caller's list as it was.
bool Murvo_Shell_Network_VM::request(const char* command, Arguments arguments, const char* failure,
                                     std::string& result) {
    arguments.insert(arguments.begin(), command);
    size_t index = 0;
    if (otf_send_cmd(arguments, index, host_, port_)) return true;
    result += failure;
    return false;
}

}  // namespace murvo
