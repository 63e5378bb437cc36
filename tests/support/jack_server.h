// JACK in tests: a server with the dummy driver, a sound and MIDI device for a machine that has none; the
// turn that keeps tests which reach a server apart; and a process in which JACK has no server at all.
//
// Every JACK client and server of a user opens one metadata store in shared memory, even when no server runs,
// and a server that ends removes it. A process that opens a client while a server starts or ends can die of a
// bus error inside libjack, or leave the store half made, after which every JACK process of the user dies so
// on opening it. So a test that reaches JACK takes the turn, and a test that only needs JACK to be absent
// keeps away from it with `WithoutJack`.
#pragma once

#include <jack/jack.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/child_process.h"

namespace murvo::test {

/// While it lives, no other test of the machine reaches JACK, in any build tree. CTest runs the tests that
/// take it under the resource lock "jack", so that they don't hold its places while they wait.
class JackTurn {
public:
    JackTurn();
    JackTurn(const JackTurn&) = delete;
    ~JackTurn();

private:
    int lock_file_;
};

/// Runs under a name that no other server has. While it lives it is the default server of this process
/// and its children. It has two capture and two playback ports.
class JackServer {
public:
    enum Kind {
        /// Started with `--sync`: each cycle waits for every client, with a long time-out, so that a slow
        /// client loses nothing.
        kSynchronous,
        /// As most users start one: a cycle waits for no client, and a client that has not finished its last
        /// one in time misses it.
        kOrdinary,
        /// As `kOrdinary`, with real-time scheduling, as a user with the audio group's limits starts it.
        kRealTime,
    };

    /// Returns once clients can connect; throws, with the server's output, when it does not come up.
    /// `port_limit` is the number of ports that it takes at most, 0 for its own limit.
    explicit JackServer(int rate = 44100, int period = 256, Kind kind = kSynchronous, int port_limit = 0);
    JackServer(const JackServer&) = delete;
    ~JackServer();

    /// Waits for a port whose full name holds `part`. Gives the full name, or nothing when none came.
    std::string wait_for_port(const std::string& part) const;

    /// Ends the server under its clients' feet, and starts one of the same name again.
    void stop() { server_.reset(); }
    void start();
    /// Asks the server to end, as its user would once the programs that used it have ended. Gives its exit
    /// status, as `ChildProcess::wait` does.
    int terminate();

private:
    friend class StandStill;
    /// A frozen server keeps its clients but runs no cycles, like one whose sound card was pulled out.
    void freeze(bool frozen) { server_->signal(frozen ? SIGSTOP : SIGCONT); }

    /// Clients of the same name get in each other's way even on different servers, as the socket on which
    /// they connect is named after them alone.
    JackTurn turn_;
    int rate_;
    int period_;
    Kind kind_;
    int port_limit_;
    std::optional<ChildProcess> server_;
};

/// While it lives, the server stands still, as one does while its machine is too busy to run it: it keeps
/// its clients but runs no cycles and answers no calls. It goes on after `longest` even so, whatever the
/// test's thread is doing then, so that a test whose thread waits for it reports rather than hangs.
///
/// The test's own thread makes it, once its own calls to the server have returned: a server stopped while
/// that thread is in `jack_activate`, say, would never answer, and only that thread would let it go on.
class StandStill {
public:
    StandStill(JackServer& server, std::chrono::milliseconds longest);
    StandStill(const StandStill&) = delete;
    /// Lets the server go on, if it has not already.
    ~StandStill();

private:
    JackServer& server_;
    std::mutex mutex_;
    std::condition_variable_any ended_;
    /// The only thread that lets the server go on.
    std::jthread thaw_;
};

/// A place in a client's cycles at which the server is to stand still. A cycle does not stop its server
/// itself: a client's first cycle can come before the server has answered the `jack_activate` of the test's
/// thread. So the cycle says that it has come, and waits there until the test's thread has stopped the
/// server.
class StillPoint {
public:
    explicit StillPoint(JackServer& server) : server_(server) {}
    StillPoint(const StillPoint&) = delete;

    /// In a cycle. The first cycle to come waits here until the server stands still, or for patience at most;
    /// later ones pass at once.
    void reach();
    /// On the test's thread, once its own calls to the server have returned: waits for a cycle to reach the
    /// point, stops the server for `length`, and lets that cycle go on meanwhile. False, with the server left
    /// alone, when no cycle came in patience.
    bool stand_still(std::chrono::milliseconds length);

private:
    enum State { kAhead, kReached, kStill, kPassed };

    JackServer& server_;
    std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = kAhead;
};

/// Records, in the server's order, the clients and ports that come and go on the default server while it
/// lives, besides itself. It closes only after the test's MIDI ports have: a client that closes just before
/// a port of another is unregistered can crash that other's process.
class JackChanges {
public:
    enum Change { kClientOpened, kClientClosed, kPortRegistered, kPortUnregistered };
    struct Seen {
        Change change;
        /// Empty for a port.
        std::string client;
    };

    JackChanges();
    JackChanges(const JackChanges&) = delete;
    ~JackChanges();

    /// Once every change made before the call has been seen.
    std::vector<Seen> seen();
    /// Of those seen, the changes of that kind whose client's name starts so.
    int count(Change change, std::string_view client = "");
    /// Of the clients seen to open whose name starts so, those not seen to close.
    int still_open(std::string_view client);

private:
    static int count_in(const std::vector<Seen>& all, Change change, std::string_view client);
    void note(Change change, const char* client);

    jack_client_t* client_;
    std::mutex mutex_;
    /// The markers that have opened and not yet been waited for. A marker is a client that takes no part in
    /// the server's cycles; news of it comes after that of all that came before it.
    std::set<std::string> markers_;
    std::condition_variable marked_;
    std::vector<Seen> seen_;
};

/// The socket that a server of this name left when it was killed: a client finds it, and no server behind it.
class StaleServerSocket {
public:
    explicit StaleServerSocket(const std::string& server);
    StaleServerSocket(const StaleServerSocket&) = delete;
    ~StaleServerSocket();

private:
    std::string path_;
};

/// How many clients anything in this process has asked the JACK library for.
int jack_clients_asked();

/// While it lives, this process finds no JACK server, as on a machine where none runs, and opens no client:
/// `jack_client_open` fails without touching JACK's shared memory. Elsewhere it is JACK's own.
class WithoutJack {
public:
    /// It fails at once, or only after `answer_after`. Meanwhile it catches whatever is thrown, and so the
    /// unwinding of a thread that is cancelled there, as the JACK library's own functions do.
    explicit WithoutJack(std::chrono::milliseconds answer_after = {});
    WithoutJack(const WithoutJack&) = delete;
    ~WithoutJack();
};

}  // namespace murvo::test
