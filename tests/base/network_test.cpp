/*
 * Runs the mz_ socket calls against real loopback sockets. The Stream fixture connects client to
 * listener and accepts the other end as server; the datagram test makes its own pair. Where a call
 * has to block, a second thread does the sending or the waiting, and its jthread joins at the end
 * of the test body, before the fixture's sockets go.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

#include "base/util_network.h"
#include "support/restore.h"

namespace murvo {
namespace {

struct Stream : testing::Test {
    void SetUp() override {
        // Port 0 lets the system pick a free port, which mz_port then reports to the connecting
        // side.
        ASSERT_TRUE(mz_bind(*listener, kLoopbackAddress, 0));
        ASSERT_TRUE(mz_listen(*listener, 4));
        // The kernel completes this connection from the listen backlog, so one thread can connect
        // first and accept afterwards.
        ASSERT_TRUE(mz_connect(*client, "localhost", mz_port(*listener)));
        ASSERT_TRUE(server = mz_accept(*listener));
    }

    Socket listener = mz_tcp_create(true), client = mz_tcp_create(false), server;
};

TEST_F(Stream, ALongMessageArrivesWhole) {
    const std::string sent(8 << 20, 'x');
    std::string received(sent.size(), ' ');
    // A message of 8 MiB can fill the socket buffers, so the send needs a thread of its own while
    // this one receives.
    std::jthread sender([&] { EXPECT_EQ(mz_send(*client, sent.data(), sent.size()), 8 << 20); });
    EXPECT_EQ(mz_recv(*server, received.data(), received.size()), 8 << 20);
    EXPECT_TRUE(received == sent);
}

// Sends may still succeed until the peer's reset arrives, so the loop repeats them until one
// returns -1. A SIGPIPE would end the test process instead.
TEST_F(Stream, AClosingPeerCutsAReceiveShortAndFailsSendsWithoutASignal) {
    char bytes[536] = {};
    mz_send2(*client, bytes, 100);
    mz_close(client);
    mz_close(client);
    EXPECT_EQ(mz_recv(*server, bytes, sizeof bytes), 100);
    while (mz_send(*server, bytes, sizeof bytes) != -1) std::this_thread::yield();
}

TEST_F(Stream, TimeOutsTakeAnyNumberOfMicroseconds) {
    // 1 s plus 2,500,000 microseconds is 3.5 s, so tv_sec reads 3. The whole seconds must be
    // carried over, as tv_usec has to stay below a million.
    ASSERT_TRUE(mz_send_timeout(*client, 1, 2'500'000));
    timeval time;
    socklen_t length = sizeof time;
    getsockopt(client->sock, SOL_SOCKET, SO_SNDTIMEO, &time, &length);
    EXPECT_EQ(time.tv_sec, 3);

    char bytes[8] = {};
    mz_send(*client, bytes, 4);
    ASSERT_TRUE(mz_recv_timeout(*server, 0, 1000));
    // With 4 of the 8 bytes there, the time-out makes the result 0, not 4.
    EXPECT_EQ(mz_recv(*server, bytes, sizeof bytes), 0);
}

TEST_F(Stream, SignalsDoNotCutAReceiveShort) {
    // Without SA_RESTART in the flags, a signal makes a blocked receive fail with EINTR, which
    // mz_recv has to survive.
    struct sigaction without_restart = {};
    without_restart.sa_handler = [](int) {};
    sigaction(SIGUSR1, &without_restart, nullptr);

    char bytes[20];
    // pthread_self() is evaluated here, in the receiving thread. The 40 rounds alternate a signal
    // and a byte, giving 20 of each.
    const std::jthread sender([&, receiver = pthread_self()] {
        for (size_t i = 0; i < 2 * sizeof bytes; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            i % 2 ? mz_send(*client, "x", 1) : pthread_kill(receiver, SIGUSR1);
        }
    });
    EXPECT_EQ(mz_recv(*server, bytes, sizeof bytes), 20);
}

TEST_F(Stream, DescriptorZeroIsAClientLikeAnyOther) {
    Socket second = mz_tcp_create(false);
    ASSERT_TRUE(mz_connect2(*second, listener->address));
    // Standard input comes back once the accepted socket has closed, and no later socket takes its place.
    const test::AtEnd input([kept = dup(STDIN_FILENO)] {
        dup2(kept, STDIN_FILENO);
        close(kept);
    });
    // The lowest free descriptor is handed out next, so the accept gets 0. The second client
    // already exists, or it would take that number.
    close(0);
    const Socket accepted = mz_accept(*listener);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->sock, 0);
}

TEST_F(Stream, CallsOfTheOtherKindAreRefused) {
    // Starts out non-zero to show that the refused receive clears the buffer.
    char bytes[] = "abc";
    sockaddr_in from;
    EXPECT_EQ(mz_sendto(*client, bytes, 3, listener->address), 0);
    EXPECT_EQ(mz_recvfrom(*client, bytes, 3, from), 0);
    EXPECT_EQ(std::string(bytes, 3), std::string(3, '\0'));
    EXPECT_FALSE(mz_listen(*mz_udp_create(), 1));
    EXPECT_FALSE(mz_accept(*mz_udp_create()));
}

TEST_F(Stream, ConnectingAndBindingReportFailure) {
    const Socket deaf = mz_tcp_create(false);
    // Bound but not listening, so a connection to this port is refused.
    ASSERT_TRUE(mz_bind(*deaf, kLoopbackAddress, 0));
    EXPECT_FALSE(mz_connect(*mz_tcp_create(false), kLoopbackAddress, mz_port(*deaf)));
    EXPECT_FALSE(mz_connect(*mz_tcp_create(false), "", mz_port(*listener)));
    EXPECT_FALSE(mz_bind(*mz_tcp_create(false), mz_port(*listener)));
}

TEST(Datagram, ANegativePortNamesTheReceiverWithoutConnecting) {
    const Socket receiver = mz_udp_create(), sender = mz_udp_create();
    ASSERT_TRUE(mz_bind(*receiver, kLoopbackAddress, 0));
    // A port of 5000 would be passed as -5000: mz_send then fails for want of a connection, while
    // mz_send2 uses the stored address.
    ASSERT_TRUE(mz_connect(*sender, kLoopbackAddress, -mz_port(*receiver)));
    EXPECT_EQ(mz_send(*sender, "lost", 4), -1);
    EXPECT_EQ(mz_send2(*sender, "ping", 4), 4);

    char bytes[16] = {};
    sockaddr_in from;
    EXPECT_EQ(mz_recvfrom(*receiver, bytes, sizeof bytes, from), 4);
    EXPECT_STREQ(bytes, "ping");
    EXPECT_EQ(mz_sendto(*receiver, "pong!", 5, from), 5);
    EXPECT_EQ(mz_recv(*sender, bytes, sizeof bytes), 5);
    EXPECT_STREQ(bytes, "pong!");
}

TEST_F(Stream, AnInterruptEndsEveryKindOfWait) {
    const Socket datagrams = mz_udp_create();
    ASSERT_TRUE(mz_bind(*datagrams, kLoopbackAddress, 0));
    std::jthread waiter([&] {
        char byte;
        sockaddr_in from;
        EXPECT_EQ(mz_recvfrom(*datagrams, &byte, 1, from), 0);
        EXPECT_EQ(mz_recv(*server, &byte, 1), 0);
        EXPECT_FALSE(mz_accept(*listener));
    });
    // Nothing here waits for the thread to reach its next call, so an interrupt that comes early
    // must also end the wait that starts later.
    for (const auto* socket : {datagrams.get(), server.get(), listener.get()}) mz_interrupt(*socket);
}

}  // namespace
}  // namespace murvo
