/*
 * Checks OSC packets at two levels. The Writer tests call the buffer functions directly and
 * compare their return codes, 0 for success, and the bytes in the buffer. The Transmitter tests
 * send real datagrams to a Peer on loopback and compare what arrives with packets put together by
 * the helpers of wire.h; error texts are read from the captured output. The last test moves the
 * process into a network of its own to see that an absent receiver does not block the sender.
 */
#include <gmock/gmock.h>
#include <sched.h>
#include <unistd.h>

#include "base/murvo_errmsg.h"
#include "base/util_string.h"
#include "lib/osc/osc_transmitter.h"
#include "osc/wire.h"
#include "support/captured_output.h"
#include "support/child_process.h"
#include "support/files.h"

namespace murvo::test {
namespace {

using namespace std::string_literals;
using testing::HasSubstr;

// The storage starts out full of question marks, so a padding byte that the writer skips shows up
// as '?' in packet() instead of passing for a zero.
class Writer : public testing::Test {
protected:
    Writer() { OSC_initBuffer(buf, storage); }
    std::string packet() const { return {storage.data(), OSC_packetSize(buf)}; }

    std::vector<char> storage = std::vector<char>(2048, '?');
    OSCbuf_struct buf;
};

TEST_F(Writer, RefusesWhatItsStateForbids) {
    EXPECT_EQ(OSC_closeBundle(buf), 5);
    EXPECT_EQ(OSC_closeAllBundles(buf), 6);
    EXPECT_EQ(OSC_writeIntArg(buf, 1), 9);
    EXPECT_TRUE(OSC_isBufferEmpty(buf));

    // A type string of "," promises no arguments, so the message is complete at once. Outside a
    // bundle nothing may follow it: both calls are refused, each with its own code, and the packet
    // stays as it was.
    OSC_writeAddressAndTypes(buf, "/a", ",");
    EXPECT_EQ(OSC_openBundle(buf, OSCTT_Immediately()), 3);
    EXPECT_EQ(OSC_writeAddress(buf, "/b"), 7);
    EXPECT_EQ(packet(), message("/a", ""));

    OSC_resetBuffer(buf);
    OSC_openBundle(buf, OSCTT_Immediately());
    EXPECT_EQ(OSC_writeStringArg(buf, "stray"), 9);
    // The tag "i" leaves one integer owed. Until it is written, a new address, a new bundle and
    // closing the bundles are all refused with 9.
    OSC_writeAddressAndTypes(buf, "/a", ",i");
    EXPECT_EQ(OSC_writeAddress(buf, "/b"), 9);
    EXPECT_EQ(OSC_openBundle(buf, OSCTT_Immediately()), 9);
    EXPECT_EQ(OSC_closeAllBundles(buf), 9);
    EXPECT_STREQ(OSC_errorMessage, "According to the type tag I expected more arguments.");

    // The integer settles the debt, and closing the only bundle finishes the packet. Later writes
    // are refused without changing its bytes.
    OSC_writeIntArg(buf, 7);
    OSC_closeBundle(buf);
    EXPECT_EQ(OSC_openBundle(buf, OSCTT_Immediately()), 4);
    EXPECT_EQ(OSC_writeAddress(buf, "/b"), 8);
    EXPECT_EQ(OSC_writeFloatArg(buf, 1), 9);
    EXPECT_EQ(packet(), bundle({message("/a", "i", word(7))}));
}

// The innermost bundle is empty and takes 16 bytes; each of the 30 around it adds 16 and a size
// field of 4, which makes 616, so the refusal with 2 comes from the depth and not from lack of
// space. The expected time tags are all 0, 1, so OSCTT_CurrentTime has to give that value too.
TEST_F(Writer, NestsThirtyOneBundles) {
    for (int depth = 0; depth < 31; ++depth) ASSERT_EQ(OSC_openBundle(buf, OSCTT_CurrentTime()), 0);
    EXPECT_EQ(OSC_openBundle(buf, OSCTT_Immediately()), 2);
    EXPECT_EQ(OSC_closeAllBundles(buf), 0);

    std::string expected = bundle();
    for (int depth = 1; depth < 31; ++depth) expected = bundle({expected});
    EXPECT_EQ(packet(), expected);
}

TEST_F(Writer, FillsItsStorageToTheLastByteAndNoFurther) {
    // A string needs at least one zero after it: 2048 characters pad to 2052 bytes and overflow.
    // With 2044 the address alone takes all 2048 bytes, leaving no room for the types, and 2047
    // characters fit exactly.
    EXPECT_EQ(OSC_writeAddress(buf, std::string(2048, 'a').c_str()), 1);
    EXPECT_EQ(OSC_writeAddressAndTypes(buf, std::string(2044, 'a').c_str(), ",i"), 1);
    EXPECT_TRUE(OSC_isBufferEmpty(buf)) << "an address must not stay without its types";

    EXPECT_EQ(OSC_writeAddress(buf, std::string(2047, 'a').c_str()), 0);
    EXPECT_EQ(OSC_freeSpaceInBuffer(buf), 0u);
    EXPECT_EQ(OSC_writeIntArg(buf, 1), 1);

    // The outer bundle takes 16 of the 32 bytes. An inner bundle needs 4 + 16, and so does the
    // address, whose 12 characters pad to 16. Without the size field either would fit.
    OSC_initBuffer(buf, std::span(storage).first(32));
    OSC_openBundle(buf, OSCTT_Immediately());
    EXPECT_EQ(OSC_openBundle(buf, OSCTT_Immediately()), 1) << "an inner bundle needs its size field too";
    EXPECT_EQ(OSC_writeAddress(buf, "/twelve/char"), 1);
}

// With no type tags written, a first string argument that begins with a comma could be taken for
// them, so its comma is doubled. The second string is past that place and stays as it is.
TEST_F(Writer, DoublesACommaThatWouldReadAsTypeTags) {
    OSC_writeAddress(buf, "/a");
    OSC_writeStringArg(buf, ",ab");
    OSC_writeStringArg(buf, ",cd");
    EXPECT_EQ(packet(), padded("/a") + padded(",,ab") + padded(",cd"));
}

TEST_F(Writer, WritesAllOfARunOfFloatsOrNone) {
    OSC_writeAddressAndTypes(buf, "/a", ",ff");
    // Three floats against two tags are refused as a whole. The next call can therefore still
    // write both floats, and 1 and -2 appear as their IEEE 754 bit patterns.
    EXPECT_EQ(OSC_writeFloatArgs(buf, std::array{3.f, 3.f, 3.f}), 9);
    EXPECT_EQ(OSC_writeFloatArgs(buf, std::array{1.f, -2.f}), 0);
    EXPECT_EQ(packet(), message("/a", "ff", word(0x3F800000) + word(0xC0000000)));
}

TEST(TimeTags, CompareBySecondsAndThenByFraction) {
    // With equal seconds the result is the difference of the fractions, 10 - 3 = 7. With different
    // seconds the larger fraction of the earlier time does not matter.
    EXPECT_EQ(OSCTT_Compare({5, 10}, {5, 3}), 7);
    EXPECT_EQ(OSCTT_Compare({4, 10}, {5, 3}), -1);
    EXPECT_GT(OSCTT_Compare(OSCTT_BiggestPossibleTimeTag(), OSCTT_Immediately()), 0);
    // Adding seconds does not compute a later time here: the result has to be the immediate tag,
    // whatever was passed in.
    EXPECT_EQ(OSCTT_PlusSeconds({9, 9}, 2), OSCTT_Immediately());
}

// The members are built in this order, so the capture is running before the transmitter exists and
// the peer has its port before the constructor body asks for it.
class Transmitter : public testing::Test {
protected:
    Transmitter() { out.setHost("localhost", peer.port()); }

    /// Datagrams on loopback keep their order, so a marker that comes first shows that nothing else went out.
    bool sent_nothing() {
        // The marker does not disturb a message under construction, so a test can go on adding
        // arguments afterwards. If something else came first, the marker is still queued for the
        // next receive().
        out.presend("marker"s);
        return peer.receive() == "marker";
    }

    CapturedOutput printed;
    Peer peer;
    OSC_Transmitter out;
};

TEST_F(Transmitter, SendsAMessageWithItsLastArgument) {
    out.startMessage("/a", "i");
    EXPECT_FALSE(out.packetReady());
    EXPECT_TRUE(sent_nothing());
    out.addInt(1);
    EXPECT_EQ(peer.receive(), "/a\0\0,i\0\0\0\0\0\1"s);

    // Address and types may come in one string; blanks and further commas among the types are
    // dropped, which leaves "sfs". "four" takes eight bytes because of its terminator, and the
    // empty string takes four zeros.
    out.startMessage("/note, s f,s");
    out.addString("four");
    out.addFloat(0.5);
    out.addString("");
    EXPECT_EQ(peer.receive(), "/note\0\0\0,sfs\0\0\0\0four\0\0\0\0\x3F\0\0\0\0\0\0\0"s);

    out.startMessage("/bare");
    EXPECT_EQ(peer.receive(), message("/bare", ""));
    out.addMessage("/all", ",ifs", -1, 2.0, "x");
    EXPECT_EQ(peer.receive(), message("/all", "ifs", word(-1) + word(0x40000000) + padded("x")));
}

TEST_F(Transmitter, SendsABundleWhenTheOutermostCloses) {
    out.openBundle(OSCTT_Immediately());
    out.addMessage("/a", ",ii", -1, 2);
    out.openBundle(OSCTT_Immediately());
    out.addMessage("/b", ",s", "in");
    out.closeBundle();
    // Without types this message is complete at once, but it waits because the outer bundle is
    // still open.
    out.startMessage("/c");
    EXPECT_TRUE(sent_nothing());
    out.closeBundle();
    EXPECT_EQ(peer.receive(), bundle({message("/a", "ii", word(-1) + word(2)),
                                      bundle({message("/b", "s", padded("in"))}), message("/c", "")}));
}

TEST_F(Transmitter, RefusedArgumentsSpoilNoMessage) {
    out.startMessage("/a,if");
    // The first tag is "i", so the float is refused and the integer is still owed. The 0 then
    // completes and sends the message, which leaves 99 without a place. Neither refusal may leak
    // into "/b".
    out.addFloat(1);
    out.addInt(1);
    out.addFloat(0);
    out.addInt(99);
    out.startMessage("/b");
    EXPECT_EQ(peer.receive(), message("/a", "if", word(1) + word(0)));
    EXPECT_EQ(peer.receive(), message("/b", ""));
    EXPECT_EQ(printed.out(), "* Expected f, string now if\n");
    EXPECT_EQ(
        printed.err(),
        "[murvo](via OSC): error writing packet: 9 According to the type tag I expected an argument of a "
        "different type.\n"
        "[murvo](via OSC): error writing packet: 9 According to the type tag I didn't expect any more "
        "arguments.\n");
}

TEST_F(Transmitter, WhatDoesNotFitIsNotSentAsComplete) {
    out.startMessage("/a,s");
    // The packet would need 4 + 4 + 2044 = 2052 bytes. The refused string leaves its tag open, so
    // the shorter one below can still complete the same message.
    out.addString(std::string(2040, 'x').c_str());
    EXPECT_EQ(printed.err(), "[murvo](via OSC): error writing packet: 1 buffer overflow\n");
    EXPECT_TRUE(sent_nothing());
    out.addString("short");
    EXPECT_EQ(peer.receive(), message("/a", "s", padded("short")));

    // Both addresses would pad to 512 bytes, so the limit is on the characters: 509 go out whole,
    // and 510 are not sent in a shortened form.
    out.startMessage(std::string(510, 'a'));
    EXPECT_TRUE(sent_nothing());
    out.startMessage(std::string(509, 'a'));
    EXPECT_EQ(peer.receive(), message(std::string(509, 'a'), ""));
}

TEST_F(Transmitter, AKickSendsWhateverThereIs) {
    out.holdMessage(true);
    out.startMessage("/held");
    EXPECT_TRUE(sent_nothing());
    out.kickMessage();
    EXPECT_EQ(peer.receive(), message("/held", ""));
    EXPECT_EQ(printed.err(), "");

    out.openBundle(OSCTT_Immediately());
    out.openBundle(OSCTT_Immediately());
    // A null type string writes the address alone, with no type tags after it.
    out.addMessage("/open", nullptr);
    out.kickMessage();
    // Size fields are filled in when a bundle closes. Both bundles are still open, so the
    // placeholders 0xAAAAAAAA and 0xBBBBBBBB go out in their place.
    EXPECT_EQ(peer.receive(), bundle() + word(0xAAAAAAAA) + bundle() + word(0xBBBBBBBB) + padded("/open"));
    EXPECT_EQ(printed.err(), "[murvo](via OSC): error -> sending incomplete packet!\n");
    // With nothing left to send, a kick still produces an empty datagram, which receive() tells
    // apart from "nothing came".
    out.kickMessage();
    EXPECT_EQ(peer.receive(), "");
}

TEST_F(Transmitter, DropsPacketsWhileItHasNoDestination) {
    EM_setlog(LOG_SYSTEM);
    out.setHost("no host", peer.port());
    out.startMessage("/lost");
    EXPECT_THAT(printed.err(), HasSubstr("[murvo](via OSC): UDP_Transmitter: unknown host: no host\n"));
    EXPECT_THAT(printed.err(), HasSubstr("(via OSC): send -> socket not bound!\n"));

    // The lost message was not queued: after a valid host is set, the first datagram to arrive is
    // "/found".
    out.setHost("127.0.0.1", peer.port());
    out.startMessage("/found");
    EXPECT_EQ(peer.receive(), message("/found", ""));
}

/// Moves the process to a network of its own, 10.9.9.0, on which nobody answers.
bool join_deserted_network() {
    // The user id is read before unshare(), because inside the new namespace it has no mapping
    // yet. For user 1000 the line is "0 1000 1": root inside stands for that one user outside,
    // which lets the ip program keep its rights when it is executed.
    const std::string as_root = format("0 %u 1", getuid());
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
    write_file("/proc/self/uid_map", as_root);
    return run_program({"ip", "-batch", "-"},
                       "link set dev lo up\n"
                       "link add name near type veth peer name far\n"
                       "address add 10.9.9.1/24 dev near\n"
                       "link set dev near up\n"
                       "link set dev far up\n")
               .status == 0;
}

// The system looks for a host for three seconds, and keeps the datagrams meanwhile.
TEST(AbsentHost, HoldsNoSenderUp) {
    if (!join_deserted_network()) GTEST_SKIP() << "this process may not make a network";
    OSC_Transmitter out;
    out.setHost("10.9.9.2", 9000);
    // One deadline covers the whole loop, so even short waits per message add up to a failure, and
    // the report names the message at which time ran out.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (int n = 0; n < 20000; ++n) {
        out.startMessage("/anybody");
        ASSERT_TRUE(std::chrono::steady_clock::now() < deadline) << "at message " << n;
    }
}

}  // namespace
}  // namespace murvo::test
