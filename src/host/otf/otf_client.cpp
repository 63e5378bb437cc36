/*
 * Turns one command of a command line into orders, sends them over a TCP connection and prints the
 * outcome. `otf_send_cmd` drives it: `read_orders` parses completely before a connection is made,
 * `send_order` sends each order as a packet, followed by file contents for an add or a replace,
 * and a closing `MSG_DONE` precedes the wait for one reply.
 */
#include "host/otf/otf_client.h"

#include <algorithm>
#include <vector>

#include "base/util_string.h"
#include "host/otf/source_file.h"
#include "host/teardown.h"
#include "vm/murvo_msg.h"

namespace murvo {
namespace {

constexpr long kTimeoutSeconds = 2;

/// One command of a request.
struct Order {
    uint32_t type;
    int32_t param = 0;
    /// What is logged as it goes out, if anything.
    std::string notice{};
    /// The file of an add or a replace.
    std::string spec{};
};

using Orders = std::vector<Order>;

/// The words of a command line, from the command onwards.
struct Words {
    bool has(size_t count, const char* command) const {
        // True when `count` more words follow the current one. For "--replace 3 a" at index 0, 0 +
        // 2 < 3 holds; without the last word, 2 < 2 fails.
        if (index + count < all.size()) return true;
        print_err("[murvo]: not enough arguments following [%s]...\n", command);
        return false;
    }
    int32_t number() const { return leading_number(all[index]).value_or(0); }
    const char* base_name() const { return mini(all[index].c_str()); }

    std::span<const std::string> all;
    // A reference to the caller's position: `Words` is passed by value, yet moving `index` in a
    // copy moves it for `otf_send_cmd` and its caller too.
    size_t& index;
};

Orders add_orders(Words words) {
    Orders orders;
    if (!words.has(1, "add")) return orders;
    // Takes every remaining word as a file, one order each, and leaves `index` at the end. A
    // command word that comes after an add is therefore taken as a file as well.
    while (++words.index < words.all.size()) {
        orders.push_back({MSG_ADD, 1, format("sending file:args '%s' for add...", words.base_name()),
                          words.all[words.index]});
    }
    return orders;
}

Orders remove_orders(Words words) {
    Orders orders;
    if (!words.has(1, "remove")) return orders;
    while (++words.index < words.all.size()) {
        const int32_t id = words.number();
        orders.push_back({MSG_REMOVE, id, format("requesting removal of shred '%i'...", id)});
    }
    return orders;
}

Orders replace_orders(Words words) {
    if (!words.has(2, "replace")) return {};
    // The id must be read before the second step, because `number` and `base_name` both look at
    // the current word.
    ++words.index;
    const int32_t id = words.number();
    ++words.index;
    return {{MSG_REPLACE, id, format("requesting replace shred '%i' with '%s'...", id, words.base_name()),
             words.all[words.index]}};
}

Orders kill_orders(Words words) {
    // The number is optional, and `index` moves only if the next word starts with one. "--kill 7"
    // sends 7; a lone "--kill" leaves `index` on the command itself. The removal of all shreds
    // goes out ahead of the kill.
    if (words.index + 1 < words.all.size() && leading_number(words.all[words.index + 1])) ++words.index;
    return {{MSG_REMOVEALL}, {MSG_KILL, words.number()}};
}

/// Nothing when the word is no command; no orders when the command lacks its arguments.
std::optional<Orders> read_orders(Words words) {
    // Needs a valid `index`, which the caller has checked.
    const std::string& word = words.all[words.index];
    if (word == "--add" || word == "+") return add_orders(words);
    if (word == "--remove" || word == "-") return remove_orders(words);
    if (word == "--") return Orders{{MSG_REMOVE, -1, "requesting removal of last shred..."}};
    if (word == "--replace" || word == "=") return replace_orders(words);
    if (word == "--removeall" || word == "--remall" || word == "--remove.all") {
        return Orders{{MSG_REMOVEALL, 0, "requesting removeall..."}};
    }
    if (word == "--kill") return kill_orders(words);
    if (word == "--time") return Orders{{MSG_TIME}};
    if (word == "--rid") return Orders{{MSG_RESET_ID}};
    if (word == "--status" || word == "^") return Orders{{MSG_STATUS}};
    if (word == "--abort.shred") return Orders{{MSG_ABORT}};
    return std::nullopt;
}

bool send_order(const Order& order, mz_socket_& socket) {
    const LogIndent indent;
    if (!order.notice.empty()) EM_log(LOG_INFO, "%s", order.notice.c_str());
    const Net_Msg packet{.type = order.type, .param = order.param};
    switch (order.type) {
    case MSG_ADD: return otf_send_file(order.spec, packet, "add", socket);
    case MSG_REPLACE: return otf_send_file(order.spec, packet, "replace", socket);
    default: return send_packet(socket, packet);
    }
}

void await_reply(mz_socket_& socket) {
    // Without a limit, a server that accepts the connection but never answers would hold the
    // client here.
    mz_recv_timeout(socket, kTimeoutSeconds, 0);
    EM_log(LOG_INFO, "otf awaiting reply...");
    Net_Msg reply;
    if (!receive_packet(socket, reply)) {
        print_err("[murvo]: remote operation timed out...\n");
    } else if (reply.param != 0) {
        EM_log(LOG_INFO, "reply received...");
    } else {
        // Keeps what follows the first colon. Without a colon, `find` gives `npos`, and adding 1
        // wraps to 0, so the whole text is printed.
        const std::string reason(reply.text().substr(reply.text().find(':') + 1));
        print_err("[murvo(remote)]:operation failed (sorry)...(reason: %s)\n", reason.c_str());
    }
}

/// Sends the data packets for the `packet.param2` bytes that have been announced.
bool send_contents(SourceFile& file, const std::string& name, Net_Msg packet, mz_socket_& socket) {
    // `param2` holds the bytes still to come after each packet. A file 10 bytes longer than the
    // capacity goes as a full packet with 10 left, then as one of 10 with 0 left, which tells the
    // receiver that it is complete.
    while (packet.param2 > 0) {
        EM_log(LOG_FINER, "%03d bytes left ... ", packet.param2);
        packet.length = packet.param3 = file.read(packet.buffer, std::min(packet.param2, Net_Msg::kCapacity));
        packet.param2 -= packet.length;
        if (packet.length == 0) {
            print_err("[murvo]: error while reading '%s'...\n", name.c_str());
            // Sent in place of the count, so that `recv_file` gives up the transfer instead of
            // waiting for more data.
            packet.param2 = Net_Msg::kReadError;
        }
        EM_log(LOG_FINER, "sending buffer %03d length %03d...", packet.param3, packet.length);
        if (!send_packet(socket, packet)) return false;
    }
    return packet.param2 == 0;
}

}  // namespace

Socket otf_send_connect(const std::string& host, int port) {
    EM_log(LOG_INFO, "otf connect: %s:%i", host.c_str(), port);
    Socket socket = mz_tcp_create(false);
    if (socket->sock < 0) {
        print_err("[murvo]: cannot open socket to send command...\n");
        return nullptr;
    }
    if (host != kLoopbackAddress) {
        EM_log(g_otf_log, "connecting to %s on port %i via TCP...", host.c_str(), port);
    }
    if (!is_port(port) || !mz_connect(*socket, host, port)) {
        print_err("cannot open TCP socket on %s:%i...\n", host.c_str(), port);
        return nullptr;
    }
    mz_send_timeout(*socket, kTimeoutSeconds, 0);
    return socket;
}

bool otf_send_file(const std::string& spec, Net_Msg packet, const char* operation, mz_socket_& socket) {
    std::string name;
    std::vector<std::string> arguments;
    if (!extract_args(spec, name, arguments)) {
        print_err("[murvo]: malformed filename + argument list...\n    -->  '%s'", spec.c_str());
        return false;
    }
    if (!set_file_spec(packet, spec)) return false;
    SourceFile file(name);
    if (!file) {
        print_err("[murvo]: cannot open file '%s' for [%s]...\n", name.c_str(), operation);
        return false;
    }

    EM_log(LOG_INFO, "sending TCP file %s, size=%d", name.c_str(), file.size());
    const LogIndent indent;
    // Announces the full size in the first packet, which carries no contents. `send_contents` gets
    // its own copy and counts the same field down.
    packet.param2 = file.size();
    packet.length = 0;
    return send_packet(socket, packet) && send_contents(file, name, packet, socket);
}

bool otf_send_cmd(std::span<const std::string> words, size_t& index, const std::string& host, int port,
                  bool* is_command) {
    g_sigpipe_mode = true;
    std::optional<Orders> orders;
    if (index < words.size()) {
        EM_log(LOG_INFO, "examining otf command '%s'...", words[index].c_str());
        orders = read_orders({words, index});
    }
    // Lets the caller tell a known command with missing arguments, which sets this to true and
    // still returns false, from a word that is no command.
    if (is_command) *is_command = orders.has_value();
    if (!orders || orders->empty()) return false;

    const Socket socket = otf_send_connect(host, port);
    if (!socket) return false;
    bool sent_any = false;
    // `|=` does not short-circuit, so after one file fails to open the remaining orders are still
    // sent.
    for (const Order& order : *orders) sent_any |= send_order(order, *socket);
    send_packet(*socket, {.type = MSG_DONE});
    // With nothing sent there is no outcome to wait for, so this skips the wait for a reply.
    if (!sent_any) return false;

    EM_log(LOG_INFO, "otf sending request...");
    await_reply(*socket);
    return true;
}

}  // namespace murvo
