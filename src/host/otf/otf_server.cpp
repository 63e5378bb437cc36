#include "host/otf/otf_server.h"

#include <csignal>

#include "base/murvo_errmsg.h"
#include "host/engine.h"
#include "host/exception_guard.h"
#include "host/otf/otf_handler.h"
#include "host/teardown.h"

namespace murvo {
namespace {

using namespace std::chrono_literals;

constexpr int kBacklog = 16;
constexpr long kLongestSilenceSeconds = 5;
constexpr auto kLongestRequest = 12s;
/// What a request still gets once the server is to stop: enough to answer the one that killed the engine.
constexpr auto kLastRequestGrace = 500ms;
constexpr auto kPauseAfterError = 40ms;
constexpr auto kEnginePollTime = 10ms;

/// Cuts off a client that keeps the server from the others, or from stopping, by sending little by little.
class RequestLimit {
public:
    RequestLimit(const mz_socket_& client, const std::stop_token& server_stop)
        : client_(client), on_server_stop_(server_stop, [this] { cut_off_after(kLastRequestGrace); }) {
        timer_.start([this](std::stop_token) { cut_off_after(kLongestRequest); });
    }
    ~RequestLimit() { finished_.request_stop(); }

private:
    void cut_off_after(std::chrono::microseconds time) {
        if (XThread::sleep(finished_.get_token(), time)) mz_interrupt(client_);
    }

    const mz_socket_& client_;
    std::stop_source finished_;
    std::stop_callback<std::function<void()>> on_server_stop_;
    XThread timer_;
};

/// Hands a command to the engine, once there is one.
bool execute(const Net_Msg& packet, mz_socket_& client, const std::stop_token& stop) {
    do {
        if (const EngineCall call; call) return otf_process_msg(*g_vm, *g_compiler, packet, false, &client);
    } while (XThread::sleep(stop, kEnginePollTime));
    EM_error3("[murvo]: the virtual machine has stopped...");
    return false;
}

/// Executes commands from `packet` on, up to the request's end or the first refusal, and gives the reply.
Net_Msg run_request(Net_Msg packet, mz_socket_& client, const std::stop_token& stop) {
    Net_Msg reply;
    while (packet.type != MSG_DONE) {
        reply.param = execute(packet, client, stop);
        reply.set_text(reply.param ? "success" : EM_lasterror());
        do {
            if (!receive_packet(client, packet)) return reply;
        } while (!reply.param && packet.type != MSG_DONE);
    }
    return reply;
}

/// Whether the client got a reply.
bool serve(mz_socket_& client, const std::stop_token& stop) {
    const RequestLimit limit(client, stop);
    mz_recv_timeout(client, kLongestSilenceSeconds, 0);
    Net_Msg first;
    if (!receive_packet(client, first)) {
        print_err("[murvo]: 0-length packet...\n");
        XThread::sleep(stop, kPauseAfterError);
        return false;
    }
    if (first.tag != Net_Msg::kTag) {
        print_err("[murvo]: header mismatch - possible endian lunacy...\n");
        return false;
    }
    return send_packet(client, run_request(first, client, stop));
}

}  // namespace

bool otf_start_server(const std::string& interface) {
    g_tid_otf.wait();
    g_sock = mz_tcp_create(true);
    if (!mz_bind(*g_sock, interface, g_port) || !mz_listen(*g_sock, kBacklog)) {
        print_err("[murvo]: cannot bind to tcp port %i...\n", g_port);
        mz_close(g_sock);
        return false;
    }
    g_port = mz_port(*g_sock);
    return g_tid_otf.start(otf_cb);
}

void otf_cb(std::stop_token stop) {
    std::signal(SIGPIPE, signal_pipe);
    const std::stop_callback stop_accepting(stop, [] { mz_interrupt(*g_sock); });
    while (!stop.stop_requested()) {
        if (const Socket client = mz_accept(*g_sock)) {
            succeeds([&] { return serve(*client, stop); });
        } else if (!stop.stop_requested()) {
            if (EngineCall()) print_err("[murvo]: socket error during accept()...\n");
            XThread::sleep(stop, kPauseAfterError);
        }
    }
}

}  // namespace murvo
