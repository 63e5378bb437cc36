/*
 * Tests how OSC packets reach the address spaces of a receiver, first by handing them to
 * handle_mesg() and then over real UDP ports. A space queues the messages that match its
 * specification; next_mesg() makes the next one current, and the typed getters then read its
 * values in turn. The later tests cover the life of a port: sharing, failure, detaching, process
 * exit, and receivers that come and go under load.
 */
#include <gmock/gmock.h>

#include "base/murvo_errmsg.h"
#include "base/util_string.h"
#include "lib/osc/osc_receiver.h"
#include "osc/wire.h"
#include "support/captured_output.h"

namespace murvo::test {
namespace {

using testing::ElementsAre;
using testing::EndsWith;

std::string numbered(int n, const std::string& address = "/n") {
    return message(address, "i", word(n));
}

// Takes one integer from each queued message. The last message stays current afterwards, with its
// value already read.
std::vector<int> drain(OSC_Address_Space& space) {
    std::vector<int> values;
    while (space.next_mesg()) values.push_back(space.next_int());
    return values;
}

class Receiver : public testing::Test {
protected:
    /// Sends a number and waits for it to come out of the space.
    bool arrives(OSC_Address_Space& at, int port) {
        // A new number each time keeps a message left from an earlier call from passing for this
        // one; older numbers still queued are taken out and dropped by the polling.
        peer.send(port, numbered(++serial));
        return wait_until([&] { return at.next_mesg() && at.next_int() == serial; });
    }

    CapturedOutput printed;
    Peer peer;
    int serial = 0;
    std::shared_ptr<OSC_Receiver> receiver = std::make_shared<OSC_Receiver>();
    std::unique_ptr<OSC_Address_Space> space = receiver->new_event(nullptr, "/n,i");
};

TEST_F(Receiver, ASpaceTakesItsAddressWithExactlyItsTypes) {
    const std::string longest(511, 'x');
    const struct {
        std::string spec, packet;
        bool taken;
    } cases[] = {
        {"/a/b,i", numbered(1, "/a/b"), true},
        {"/a/b i", numbered(1, "/a/*"), true},
        {"/a/b,f", numbered(1, "/a/b"), false},
        {"/a/b,ii", numbered(1, "/a/b"), false},
        {"/a/*,i", numbered(1, "/a/b"), false},
        {"/a/[,i", numbered(1, "/a/["), true},
        {"/foo, i f,", message("/foo", "if", word(1) + word(0)), true},
        {"/bare", message("/bare", ""), true},
        {"/bare", padded("/bare"), false},
        {longest, message(longest, ""), true},
    };
    for (const auto& [spec, packet, taken] : cases) {
        // The same space serves all the cases, so setSpec() must also empty the queue: the message
        // taken in the second case would otherwise make has_mesg() true in the third.
        space->setSpec(spec);
        // The parse result is dereferenced unchecked, so each packet in the table has to be well
        // formed, even the one without a type string.
        EXPECT_EQ(space->message_matches(*parse_osc_message(packet)), taken) << spec;
        receiver->handle_mesg(packet);
        EXPECT_EQ(space->has_mesg(), taken) << spec;
    }
}

TEST_F(Receiver, ValuesAreReadInTurnAndOnlyAsTheirOwnKind) {
    EM_setlog(LOG_SEVERE);
    printed.clear();
    // T carries no data and d has no getter in use here, so the getters must step over both. The
    // float read passes T, stops at the string and reports it without consuming it, which is why
    // next_string() still finds abc. Later next_int() passes the eight bytes of d to reach -7.
    const auto mixed = receiver->new_event(nullptr, "/m", "TsbdifS");
    receiver->handle_mesg(message("/m", "TsbdifS",
                                  padded("abc") + word(5) + padded("12345") + word(9) + word(9) + word(-7) +
                                      word(0x3F000000) + padded("symbol")));
    EXPECT_EQ(mixed->next_int(), 0);
    ASSERT_TRUE(mixed->next_mesg());
    EXPECT_EQ(mixed->next_float(), 0);
    EXPECT_EQ(mixed->next_string(), "abc");
    EXPECT_EQ(mixed->next_blob(), "12345");
    EXPECT_EQ(mixed->next_int(), -7);
    EXPECT_EQ(mixed->next_float(), 0.5);
    EXPECT_EQ(mixed->next_string_dup(), "symbol");
    EXPECT_EQ(mixed->next_string(), std::nullopt);

    // A new specification also discards the current message, so this read reports the same error
    // as the one before the first next_mesg().
    mixed->setSpec("/m");
    EXPECT_EQ(mixed->next_int(), 0);
    receiver->handle_mesg(message("/m", ""));
    ASSERT_TRUE(mixed->next_mesg());
    EXPECT_EQ(mixed->next_int(), 0);

    const auto no_message = EndsWith("OscEvent: getVal(): nextMsg() must be called before reading data...");
    EXPECT_THAT(
        split_lines(printed.err()),
        ElementsAre(no_message, EndsWith("OscEvent: error -> message type string != request type float"),
                    EndsWith("OscEvent: read position 7 outside message ..."), no_message,
                    EndsWith("message type no arguments != request type integer")));
}

TEST_F(Receiver, AMessageCanBeCutToItsFirstValues) {
    space->setSpec("/n,ii");
    space->resizeData(1);
    receiver->handle_mesg(message("/n", "ii", word(1) + word(2)));
    space->next_mesg();
    EXPECT_EQ(space->next_int(), 1);
    // The message still had to match both types; the cut applies to the values kept, and no second
    // integer is left.
    EXPECT_FALSE(space->vcheck(OSC_Address_Space::kInteger));
}

TEST_F(Receiver, TheQueueGrowsInOrderAndAtLastDropsTheOldest) {
    // Reading some first makes the ring wrap before it grows.
    for (int n = 0; n < 300; ++n) receiver->handle_mesg(numbered(n));
    drain(*space);
    receiver->handle_mesg(numbered(-1));
    space->next_mesg();
    for (int n = 0; n < 400; ++n) receiver->handle_mesg(numbered(n));
    // 400 messages are waiting at this point, and the resize must carry them over in order.
    space->resizeQueue(1024);
    for (int n = 400; n < 32770; ++n) receiver->handle_mesg(numbered(n));

    EXPECT_EQ(space->next_int(), -1) << "the current message keeps its values";
    const std::vector<int> kept = drain(*space);
    // Of the 32770 numbers sent since -1, 32766 are kept. The four oldest, 0 to 3, are gone, so
    // the value at index n is n + 4.
    ASSERT_EQ(kept.size(), 32766u);
    for (int n = 0; n < 32766; ++n) ASSERT_EQ(kept[n], n + 4);
}

TEST_F(Receiver, ASpaceGetsAMessageOnceForEachEntryInAList) {
    const auto other = std::make_shared<OSC_Receiver>();
    const auto bystander = receiver->new_event(nullptr, "/n,i");
    // new_event() had already entered the space and the bystander, so this second entry for the
    // space makes three. One message then reaches it twice, and remove_address() takes out both
    // entries while the one in the other receiver stays.
    EXPECT_EQ(receiver->add_address(*space), 3u);
    other->add_address(*space);
    receiver->handle_mesg(numbered(1));
    receiver->remove_address(*space);
    receiver->handle_mesg(numbered(2));
    other->handle_mesg(numbered(3));
    EXPECT_THAT(drain(*space), ElementsAre(1, 1, 3));
    EXPECT_THAT(drain(*bystander), ElementsAre(1, 2));
}

TEST_F(Receiver, KeepsTheLatestPacketsForACallerThatPolls) {
    // 257 packets are one more than is kept, so number 0 is dropped and reading starts at 1.
    for (int n = 0; n < 257; ++n) receiver->next_write(numbered(n));
    for (int n = 1; n < 257; ++n) ASSERT_EQ(receiver->get_mesg(), numbered(n));
    EXPECT_FALSE(receiver->has_mesg());
    EXPECT_EQ(receiver->get_mesg(), std::nullopt);
}

TEST_F(Receiver, HasAByteDumpAndAnIdleThread) {
    OSC_Receiver::parse(std::string("/a"));
    EXPECT_EQ(printed.err(), "\t/(2f):\ta(61):\n");
    EXPECT_TRUE(XThread().start(osc_recv_thread));
}

TEST_F(Receiver, APortIsSharedAndFreedWithItsLastSubscriber) {
    EXPECT_FALSE(receiver->listen());
    const int port = free_port();
    auto other = std::make_shared<OSC_Receiver>();
    auto other_space = other->new_event(nullptr, "/n,i");
    ASSERT_TRUE(receiver->listen(port));
    // Only the low 16 bits of the number count, so this is the same port, and both receivers get
    // each datagram.
    ASSERT_TRUE(other->listen(port - 65536));
    other.reset();
    EXPECT_TRUE(arrives(*other_space, port)) << "a space keeps its receiver alive";
    EXPECT_THAT(drain(*space), ElementsAre(1));

    receiver->stopListening();
    EXPECT_TRUE(arrives(*other_space, port));
    EXPECT_FALSE(space->has_mesg());
    // With the space goes the last owner of the other receiver. The port must be free as soon as
    // reset() returns, since the bind follows at once.
    other_space.reset();
    EXPECT_TRUE(mz_bind(*mz_udp_create(), port));
}

TEST_F(Receiver, ABusyPortIsReportedAndCanBeTriedAgain) {
    std::optional<Peer> occupant(std::in_place);
    const int port = occupant->port();
    EXPECT_FALSE(receiver->listen(port));
    EXPECT_THAT(printed.err(), EndsWith(format("(via OSC): cannot bind to port %d!\n", port)));
    occupant.reset();
    // Without an argument, listen() tries the port of the failed attempt again.
    ASSERT_TRUE(receiver->listen());
    EXPECT_TRUE(arrives(*space, port));
}

TEST_F(Receiver, DetachingClosesThePorts) {
    const int port = free_port();
    ASSERT_TRUE(receiver->listen(port));
    osc_detach();
    EXPECT_EQ(receiver->port(), kNoPort);
    // The temporary socket closes at the end of this statement, which lets listen() take the
    // remembered port again although port() reported none.
    EXPECT_TRUE(mz_bind(*mz_udp_create(), port));
    ASSERT_TRUE(receiver->listen());
    EXPECT_TRUE(arrives(*space, port));
}

TEST(ListenerDeathTest, EndsWithTheProcess) {
    const auto listen_and_exit = [] {
        EM_setlog(LOG_INFO);
        const auto receiver = std::make_shared<OSC_Receiver>();
        // std::exit() does not destroy local objects, so the receiver is still listening when the
        // process ends. The expected text shows that its loop is ended nevertheless, and the log
        // level set above lets that text appear.
        std::exit(receiver->listen(0) ? 0 : 1);
    };
    EXPECT_EXIT(listen_and_exit(), testing::ExitedWithCode(0), "receive loop terminated");
}

TEST_F(Receiver, NoDatagramSilencesAPort) {
    const int port = free_port();
    ASSERT_TRUE(receiver->listen(port));
    // An empty datagram gives a receive of length zero, which must not be taken for the end of the
    // socket. The last entry is a valid message whose long pattern has to be matched against each
    // space.
    for (const std::string& hostile : {std::string(), std::string("#"), bundle() + word(-4), padded("/n"),
                                       std::string(60000, '*'), numbered(0, std::string(8000, '*') + "x")}) {
        peer.send(port, hostile);
        EXPECT_TRUE(arrives(*space, port));
    }
}

TEST_F(Receiver, ReceiversAndSpacesComeAndGoDuringAFlood) {
    const int port = free_port();
    ASSERT_TRUE(receiver->listen(port));
    // A costly pattern keeps the listener busy, and its locks taken, nearly all the time.
    const auto costly = receiver->new_event(nullptr, std::string(500, 'a'));
    std::string pattern;
    for (int n = 0; n < 100; ++n) pattern += "*a";
    // Declared after the pattern it reads, the thread is stopped and joined before that string is
    // destroyed.
    const std::jthread flood([&](std::stop_token stop) {
        const std::string packet = bundle({numbered(1), numbered(1, pattern)});
        while (!stop.stop_requested()) peer.send(port, packet);
    });
    for (int round = 0; round < 100; ++round) {
        // From here on the passing receiver is the only one on the port, so each round opens and
        // frees the socket instead of joining one already open.
        if (round == 50) receiver->stopListening();
        const auto passing = std::make_shared<OSC_Receiver>();
        const auto first = passing->new_event(nullptr, "/n,i");
        ASSERT_TRUE(passing->listen(port));
        // This space is created, changed and destroyed within one statement, while the listener
        // may be delivering to it.
        receiver->new_event(nullptr, "/n,i")->setSpec("/n,s");
        ASSERT_TRUE(wait_until([&] { return first->next_mesg(); }));
        ASSERT_EQ(first->next_int(), 1);
    }
}

}  // namespace
}  // namespace murvo::test
