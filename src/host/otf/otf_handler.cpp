/*
 * Turns a command packet into a `Murvo_Msg` and either runs it at once or queues it for the audio
 * thread. An add or a replace first gets its source, from a local file or from the socket, and is
 * compiled before its message is handed on. The other accepted commands need only type and
 * parameter.
 */
#include "host/otf/otf_handler.h"

#include "base/murvo_errmsg.h"
#include "base/util_string.h"
#include "host/engine.h"
#include "host/otf/source_file.h"

namespace murvo {
namespace {

std::optional<std::string> fetch_source(const Net_Msg& packet, const std::string& name, mz_socket_* socket) {
    std::optional<std::string> text;
    // Neither value announces contents, so the file is opened by name on this side. Any other
    // value needs a socket; a null one counts as a failed transfer.
    if (packet.param2 == 0 || packet.param2 == Net_Msg::kReadError) {
        text = SourceFile(name).text();
        if (!text) EM_error3("[murvo]: cannot open file '%s'...", name.c_str());
    } else {
        if (socket) text = recv_file(packet, *socket);
        if (!text) EM_error3("[murvo]: incoming source transfer '%s' failed...", mini(name.c_str()));
    }
    return text;
}

/// Gives an add or a replace its code and its arguments. The compile is kept only if `may_commit` agrees.
bool load_script(Murvo_Msg& message, Murvo_Compiler& compiler, const Net_Msg& packet, mz_socket_* socket,
                 const std::function<bool()>& may_commit) {
    const std::string spec(packet.text());
    std::string name;
    if (!extract_args(spec, name, message.args)) {
        EM_error3("[murvo]: malformed filename with argument list...");
        print_err("    -->  '%s'", spec.c_str());
        return false;
    }
    if (const auto text = fetch_source(packet, name, socket)) {
        message.code = compile_text(compiler, name, *text, may_commit);
    }
    return message.code != nullptr;
}

}  // namespace

int32_t otf_process_msg(Murvo_VM& vm, Murvo_Compiler& compiler, const Net_Msg& packet, bool immediate,
                        mz_socket_* socket) {
    auto message = std::make_unique<Murvo_Msg>();
    message->type = packet.type;
    message->param = packet.param;
    // A queued script is kept only if its message has room.
    Murvo_VM::Msg_Place place;
    // Called by the compiler at the end of a compile. Reserving room at that point means that a
    // full queue rejects the script before it is kept; an immediate command needs no room.
    const auto may_commit = [&] { return immediate || hold_place(vm, place); };

    switch (packet.type) {
    case MSG_ADD:
    case MSG_REPLACE:
        if (!load_script(*message, compiler, packet, socket, may_commit)) return 0;
        break;
    case MSG_REMOVE:
    case MSG_REMOVEALL:
    case MSG_STATUS:
    case MSG_KILL:
    case MSG_TIME:
    case MSG_RESET_ID: break;
    // Acts on the machine directly and skips the queue, whatever `immediate` says.
    case MSG_ABORT: vm.abort_current_shred(); return 1;
    default: EM_error3("[murvo]: unrecognized incoming command from network: '%i'", packet.type); return 0;
    }
    if (immediate) return vm.process_msg(std::move(message));
    // Only an add or a replace has reserved a place by now. The other commands ask for one here
    // and are refused when the queue is full.
    if (!place) return post_message(vm, std::move(message));
    place.fill(std::move(message));
    return 1;
}

std::optional<std::string> recv_file(const Net_Msg& announcement, mz_socket_& socket) {
    std::string text;
    for (Net_Msg data; receive_packet(socket, data);) {
        // The length comes from the sender and must be checked before `append`, which would
        // otherwise read outside the packet's buffer.
        if (data.param2 == Net_Msg::kReadError || data.length < 0 || data.length > Net_Msg::kCapacity) break;
        // With 10 bytes announced, packets of 6 and 4 return the text when the second reports 0
        // left. Packets of 6 and 6 reach 12 and give nothing.
        text.append(data.buffer, data.length);
        // The sender's last packet ends the file, however short; what runs past its announced size is no
        // part of it.
        if (std::ssize(text) > announcement.param2) break;
        if (data.param2 == 0) return text;
    }
    return std::nullopt;
}

}  // namespace murvo
