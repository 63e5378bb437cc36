// Scripts on the network. Where the other side matters, it is liblo's `oscsend` and `oscdump`.
#include <gmock/gmock.h>

#include "base/util_string.h"
#include "osc/wire.h"
#include "support/child_process.h"
#include "support/engine.h"
#include "support/files.h"

namespace murvo::test {
namespace {

using testing::ElementsAre;
using testing::EndsWith;

// Searching goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != text.npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Runs each script in an engine of its own, against a port chosen for the test. The peer stands in
// for the other side where a test needs exact packets or answers.
class OscScript : public testing::Test {
protected:
    /// Runs the text, in which PORT is a free port, up to its first wait.
    void start(const std::string& text) {
        ASSERT_TRUE(engine.run(replaced(text, "PORT", itoa(port))));
        // After this one sample the script has run its listen(), so what a test sends next finds
        // an open port.
        engine.pull(1);
    }

    void oscsend(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"oscsend", "osc.udp://127.0.0.1:" + itoa(port)});
        const ProgramResult result = run_program(arguments);
        ASSERT_EQ(result.status, 0) << result.output;
    }

    // The temporary socket is closed again on return, so asking does not occupy the port.
    bool port_is_free() { return mz_bind(*mz_udp_create(), port); }

    Engine engine;
    Peer peer;
    const int port = free_port();
};

TEST_F(OscScript, ReceivesFromOscsend) {
    // The script sleeps until the wide message, which is sent last, so the voice messages are
    // already queued when it reads them. Number 2 fails on its address and number 3 on its missing
    // string, while the pattern of number 4 matches. In the wide message getInt() has to pass h, d
    // and T to reach 42.
    start(R"(
        OscRecv in;
        in.port(PORT);
        in.listen();
        in.event("/voice/1, i f s") @=> OscEvent voice;
        in.address("/wide", "hdTi") @=> OscEvent wide;
        wide => now;
        while (voice.nextMsg()) <<< voice.getInt(), voice.getFloat(), voice.getString() >>>;
        <<< wide.hasMsg(), wide.nextMsg(), wide.getInt(), "end" >>>;
    )");
    oscsend({"/voice/1", "ifs", "-7", "0.25", "two words"});
    oscsend({"/voice/2", "ifs", "2", "2", "other address"});
    oscsend({"/voice/1", "if", "3", "3"});
    oscsend({"/{voice,drum}/[0-9]", "ifs", "4", "4", "pattern"});
    oscsend({"/wide", "hdTi", "1", "2", "42"});
    ASSERT_TRUE(engine.play_until_printed("end"));
    EXPECT_THAT(engine.lines(), ElementsAre("-7 0.250000 two words", "4 4.000000 pattern", "1 1 42 end"));
}

TEST_F(OscScript, ReceivesABundleFromOscsendfile) {
    // The script waits for /end alone and then expects both /n messages in the queue. That holds
    // because /end is the last element and the bundle is delivered in order.
    start(R"(
        OscRecv in;
        in.listen(PORT);
        in.event("/n", "i") @=> OscEvent n;
        in.event("/end, i") => now;
        while (n.nextMsg()) <<< n.getInt() >>>;
    )");
    // Lines of one time go out as one bundle.
    const TempFolder folder;
    write_file("lines", "00000001.00000000 /n i 1\n00000001.00000000 /n i 2\n00000001.00000000 /end i 0\n");
    ASSERT_EQ(run_program({"oscsendfile", "osc.udp://127.0.0.1:" + itoa(port), "lines"}).status, 0);
    ASSERT_TRUE(engine.play_until_printed("2"));
    EXPECT_THAT(engine.lines(), ElementsAre("1 :(int)", "2 :(int)"));
}

TEST_F(OscScript, SendsToOscdump) {
    ChildProcess oscdump({"oscdump", "-L", itoa(port)});
    // A datagram sent before oscdump has bound its port is lost, so /ready is repeated until
    // something is printed. How many of them arrive is not known, hence the filter further down.
    ASSERT_TRUE(wait_until([&] {
        peer.send(port, message("/ready", ""));
        return !oscdump.output().empty();
    }));
    // A message with declared types goes out when its last argument is added, and a bundle when
    // the outermost closeBundle() is reached. After hold(true) a message waits for kick(), so
    // /held is sent and /never, which gets no kick, is not.
    start(R"(
        OscSend out;
        out.setHost("127.0.0.1", PORT);
        out.startMsg("/plain", "i f s");
        out.addInt(-7); out.addFloat(0.25); out.addString("four");

        out.openBundle(now + 1::week);
        out.startMsg("/outer, i"); out.addInt(1);
        out.openBundle(now);
        out.startMsg("/inner, s"); out.addString("abc");
        out.closeBundle();
        out.closeBundle();

        out.hold(true);
        out.startMsg("/held");
        out.kick();
        out.startMsg("/never");
    )");
    ASSERT_TRUE(oscdump.wait_for_output("/held"));
    std::vector<std::string> lines = split_lines(oscdump.output());
    std::erase_if(lines, [](const std::string& line) { return line.ends_with("/ready"); });
    EXPECT_THAT(lines, ElementsAre(EndsWith(" /plain ifs -7 0.250000 \"four\""), EndsWith(" /outer i 1"),
                                   EndsWith(" /inner s \"abc\""), EndsWith(" /held")));
}

TEST_F(OscScript, AnEventMovesBetweenAddressesAndReceivers) {
    // copies() sends its message first and /step second to the same port, so once step wakes, the
    // message has been queued as often as it is going to be. This makes a count of zero meaningful
    // without a timeout. The event starts with the address /undefined/default and loses it with
    // set(). Being added twice, it then counts 2 for one message, and after remove_address() it
    // counts 0 even though the port is opened anew.
    start(R"(
        OscRecv in;
        in.listen(PORT);
        in.event("/step") @=> OscEvent step;
        OscSend out;
        out.setHost("127.0.0.1", PORT);
        OscEvent e;

        // Sends one message, and tells how often it was queued.
        fun int copies(string address) {
            out.startMsg(address, "i"); out.addInt(1);
            out.startMsg("/step");
            while (!step.nextMsg()) step => now;
            0 => int count;
            while (e.nextMsg()) count++;
            return count;
        }
        <<< copies("/undefined/default"), "outside" >>>;
        in.add_address(e);
        <<< copies("/undefined/default"), "inside" >>>;
        e.set("/b, i");
        in.add_address(e);
        <<< copies("/undefined/default"), copies("/b"), "set, twice" >>>;
        in.remove_address(e);
        in.stop();
        in.listen();
        <<< copies("/b"), "removed" >>>;
    )");
    ASSERT_TRUE(engine.play_until_printed("removed"));
    EXPECT_THAT(engine.lines(), ElementsAre("0 outside", "1 inside", "0 2 set, twice", "0 removed"));
}

TEST_F(OscScript, AnEventKeepsItsReceiverAndThePortIsFreedWithIt) {
    // The receiver is a local variable of listen(), so after the return the event alone keeps it,
    // and with it the port.
    start(R"(
        fun OscEvent listen() { OscRecv in; in.listen(PORT); return in.event("/go"); }
        listen() => now;
        <<< "woken", "" >>>;
    )");
    EXPECT_FALSE(port_is_free());
    peer.send(port, message("/go", ""));
    ASSERT_TRUE(engine.play_until_printed("woken"));
    engine.pull(1);
    EXPECT_TRUE(port_is_free());

    // This script would sleep for a day, so it is detach() and not the end of a shred that must
    // free the port.
    start("OscRecv in; in.listen(PORT); 1::day => now;");
    engine.detach();
    EXPECT_TRUE(port_is_free());
}

TEST_F(OscScript, ABurstLosesNoWakeUp) {
    start(R"(
        OscRecv in;
        in.listen(PORT);
        in.event("/n, i") @=> OscEvent e;
        OscSend out;
        out.setHost("127.0.0.1", )" +
          itoa(peer.port()) + R"();
        0 => int count;
        while (count < 10000) {
            e => now;
            while (e.nextMsg()) {
                if (e.getInt() != count) <<< "out of order", count >>>;
                if (++count % 100 == 0) out.startMsg("/taken");
            }
        }
        <<< count, "taken" >>>;
    )");
    // The sender stays within what the socket holds, and at each pause the script must wake for the last
    // message.
    const std::jthread sender([&] {
        // Numbers 0 to 99 go out in one burst, then the sender waits for the /taken that the
        // script sends when its count reaches 100. If the wake-up for the last message of a burst
        // were lost, the script would sleep and the sender would wait, and the count would stop
        // short of 10000.
        for (int n = 0; n < 10000; ++n) {
            peer.send(port, message("/n", "i", word(n)));
            if (n % 100 == 99 && peer.receive() != message("/taken", "")) return;
        }
    });
    // The deadline turns such a standstill into a failed comparison instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!engine.printed("taken") && std::chrono::steady_clock::now() < deadline) engine.pull(1);
    EXPECT_THAT(engine.lines(), ElementsAre("10000 taken"));
}

TEST_F(OscScript, ShredsWithReceiversComeAndGoWhileMessagesArrive) {
    const std::jthread flood([&](std::stop_token stop) {
        while (!stop.stop_requested()) peer.send(port, message("/n", "i", word(1)));
    });
    // Each visitor leaves after one message, while the shred it sporked still waits on another
    // event of the same receiver. A hundred rounds of this under the flood open and close the port
    // while datagrams are being delivered.
    start(R"(
        fun void hear(OscRecv in) { in.event("/n, i") @=> OscEvent e; while (true) { e => now; e.nextMsg(); } }
        fun void visit() {
            OscRecv in;
            in.listen(PORT);
            spork ~ hear(in);
            in.event("/n, i") => now;
        }
        repeat (100) { spork ~ visit() @=> Shred visitor; while (!visitor.done()) samp => now; }
        <<< "survived", "" >>>;
    )");
    EXPECT_TRUE(engine.play_until_printed("survived"));
}

TEST_F(OscScript, TheExamplePlaysANoteAndAnswers) {
    std::string text = read_file(source("examples/osc_synth.mz"));
    // The numbers first become names because the peer's port may itself contain the digits 9000,
    // as 49000 does, and would be damaged if it were inserted before this replacement.
    text = replaced(text, "9001", "ANSWER");
    text = replaced(text, "9000", "PORT");
    start(replaced(text, "ANSWER", itoa(peer.port())));
    oscsend({"/note", "if", "69", "0.5"});
    ASSERT_TRUE(engine.play_until([&] { return engine.pull(64).peak() > 0.2; }));
    // 0x43DC0000 is the float 1.71875 * 256 = 440, the frequency of note 69.
    EXPECT_EQ(peer.receive(), message("/playing", "f", word(0x43DC0000))) << "440 Hz";
}

}  // namespace
}  // namespace murvo::test
