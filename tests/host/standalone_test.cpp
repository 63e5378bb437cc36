// The command server, the shell and the teardown, in a host that runs as a process of its own.

#include <gmock/gmock.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "base/util_network.h"
#include "host/wire.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/jack_server.h"
#include "support/wait.h"

namespace murvo::test {
namespace {

using testing::HasSubstr;
using testing::Not;

const std::string kDonePacket = Packet{kDone}.bytes();

/// An add or a replace with its data packets.
std::string with_file(Code code, int id, const std::string& spec, const std::string& text) {
    int left = static_cast<int>(text.size());
    std::string bytes = Packet{code, id, left, 0, 0, spec}.bytes();
    while (left > 0) {
        const std::string part = text.substr(text.size() - left, 512);
        const int length = static_cast<int>(part.size());
        bytes += Packet{code, id, left -= length, length, length, part}.bytes();
    }
    return bytes;
}

std::string add(const std::string& spec, const std::string& text) {
    return with_file(kAdd, 1, spec, text);
}

Packet refusal(const std::string& reason) {
    return {.buffer = reason};
}

class Host : public ChildProcess {
public:
    explicit Host(const std::string& option = "--audio=clock", int standard_input = -1)
        : ChildProcess({built("tests/standalone-host"), "--log=3", option}, standard_input) {
        const std::string kServing = "serving on port ";
        EXPECT_TRUE(wait_for_output(kServing)) << output();
        port = std::stoi(output().substr(output().find(kServing) + kServing.size()));
    }

    Socket connect(const std::string& first_bytes) {
        Socket socket = mz_tcp_create(false);
        EXPECT_TRUE(mz_connect(*socket, kLoopbackAddress, port));
        mz_recv_timeout(*socket, kPatience.count(), 0);
        mz_send(*socket, first_bytes.data(), first_bytes.size());
        return socket;
    }

    static Packet reply(mz_socket_& socket) {
        std::string bytes(kPacketSize, 0);
        bytes.resize(mz_recv(socket, bytes.data(), bytes.size()));
        return Packet::from(bytes);
    }

    Packet request(const std::string& commands) { return reply(*connect(commands + kDonePacket)); }

    testing::AssertionResult says(const std::string& text) {
        if (wait_for_output(text)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << output();
    }

    /// Sends commands, which must be accepted, and waits for their effect.
    testing::AssertionResult does(const std::string& commands, const std::string& text) {
        const Packet answer = request(commands);
        return answer == kSuccess ? says(text) : testing::AssertionFailure() << answer;
    }

    /// Also shows that no sanitizer has objected, since that changes the exit status.
    void expect_clean_interrupt() {
        signal(SIGINT);
        EXPECT_EQ(wait(), 2) << output();
        EXPECT_THAT(output(), HasSubstr("[murvo]: cleaning up...\n"));
    }

    void expect_clean_kill() {
        request(Packet{kKill}.bytes());
        EXPECT_EQ(wait(), 1) << output();
        EXPECT_THAT(output(), HasSubstr("KILL received...."));
        EXPECT_THAT(output(), Not(HasSubstr("Sanitizer")));
    }

    int port = 0;
};

struct Standalone : testing::Test {
    TempFolder folder;
};

TEST_F(Standalone, EveryCommandReachesTheMachine) {
    const std::string sleeper = "1::day => now;";
    write_file("local.mz", sleeper);
    Host host;
    EXPECT_TRUE(
        host.does(add("dir/a.mz:x:y", std::string(1100, ' ') + "<<< me.arg(1), me.args() >>>;" + sleeper),
                  "sporking incoming shred: 1 (a.mz)...\ny 2"));
    EXPECT_TRUE(host.does(add("local", "") + add("c.mz", sleeper), "sporking incoming shred: 3 (c.mz)..."));
    EXPECT_TRUE(
        host.does(with_file(kReplace, 1, "d.mz", sleeper), "replacing shred 1 (a.mz) with 1 (d.mz)..."));
    EXPECT_TRUE(host.does(Packet{kRemove, -1}.bytes(), "removing recent shred: 3 (c.mz)..."));
    EXPECT_TRUE(host.does(Packet{kRemove, 2}.bytes(), "removing shred: 2 (local)..."));
    EXPECT_TRUE(host.does(Packet{kResetId}.bytes(), "reseting shred id to 2..."));
    EXPECT_TRUE(host.does(Packet{kStatus}.bytes(), "[source]: d.mz"));
    EXPECT_TRUE(host.does(Packet{kTime}.bytes(), "the values of now:"));
    EXPECT_TRUE(host.does(Packet{kRemoveAll}.bytes(), "removing all (1) shreds..."));
    host.expect_clean_kill();
}

TEST_F(Standalone, EachRefusalCarriesItsOwnReasonAndEndsTheRequest) {
    const auto transfer = [](int announced, const Packet& data) {
        return Packet{kAdd, 1, announced, 0, 0, "dir/t.mz"}.bytes() + data.bytes();
    };
    const std::string broken = "[murvo]: incoming source transfer 't.mz' failed...";
    const std::pair<std::string, std::string> kCases[] = {
        {Packet{6}.bytes(), "[murvo]: unrecognized incoming command from network: '6'"},
        {Packet{12}.bytes(), "[murvo]: unrecognized incoming command from network: '12'"},
        {add(":x", "1;"), "[murvo]: malformed filename with argument list..."},
        {add("missing", ""), "[murvo]: cannot open file 'missing'..."},
        {add(std::string(512, 'x'), ""),
         ("[murvo]: cannot open file '" + std::string(512, 'x')).substr(0, 511)},
        {transfer(4, {kAdd, 1, -1}), broken},
        {transfer(4, {kAdd, 1, 0, 5, 5, "1234;"}), broken},
        {transfer(-7, {kAdd, 1, 0, 2, 2, "1;"}), broken},
        {transfer(600, {kAdd, 1, 0, 513, 513}), broken},
        {transfer(600, {kAdd, 1, 0, -1, -1}), broken},
        {transfer(4, {kAdd, 1, 1, 5, 5, "1234;"}), broken},
        // A sender that gives up on a file goes on with its next command, whose bytes run past the file's
        // size.
        {transfer(3, {kAdd, 1, 1, 2, 2, "1;"}), broken},
    };
    Host host;
    for (const auto& [commands, reason] : kCases) {
        EXPECT_EQ(host.request(commands + add("after.mz", "1;")), refusal(reason));
    }
    EXPECT_THAT(host.request(add("bad.mz", "\n1 +;")).buffer, testing::StartsWith("[bad.mz]:line(2)"));
    EXPECT_TRUE(host.does(add("good.mz", "1;"), "(good.mz)"));
    EXPECT_EQ(host.request(""), Packet{});
    EXPECT_THAT(host.output(), Not(HasSubstr("after.mz")));
    host.expect_clean_interrupt();
}

TEST_F(Standalone, AFileEndsWithItsLastPacketThoughItWasAnnouncedLonger) {
    const auto last = [](int number) {
        std::string text = "<<< \"early\", " + std::to_string(number) + " >>>;";
        text.resize(25, ' ');
        return Packet{kAdd, 1, 0, 25, 25, text}.bytes();
    };
    const std::string one_packet = Packet{kAdd, 1, 200, 0, 0, "sf.mz"}.bytes() + last(1);
    const std::string two_packets = Packet{kAdd, 1, 1100, 0, 0, "sf.mz"}.bytes() +
                                    Packet{kAdd, 1, 588, 512, 512, std::string(512, ' ')}.bytes() + last(2);
    Host host;
    EXPECT_TRUE(host.does(one_packet, "(sf.mz)...\nearly 1"));
    EXPECT_TRUE(host.does(two_packets, "(sf.mz)...\nearly 2"));
    host.expect_clean_interrupt();
}

TEST_F(Standalone, BrokenClientsCostOnlyTheirOwnRequest) {
    Host host;
    host.connect("half a packet");
    EXPECT_TRUE(host.says("[murvo]: 0-length packet...\n"));
    EXPECT_EQ(Host::reply(*host.connect("\xC8\xC8\x8C\x8C" + kDonePacket.substr(4))).type, -1);
    EXPECT_TRUE(host.says("[murvo]: header mismatch - possible endian lunacy...\n"));
    host.connect(add("cut.mz", "1;").substr(0, 2 * kPacketSize - 1));
    EXPECT_TRUE(host.says("[murvo]: incoming source transfer 'cut.mz' failed...\n"));

    const Socket silent = host.connect("");
    EXPECT_TRUE(host.does(add("next.mz", "1;"), "(next.mz)"));
    EXPECT_THAT(host.output(), Not(HasSubstr("sigpipe")));

    const Socket still_there = host.connect(Packet{kTime}.bytes());
    EXPECT_TRUE(host.says("the values of now:"));
    host.expect_clean_interrupt();
}

TEST_F(Standalone, AClientThatSendsByteByByteIsCutOff) {
    Host host;
    const Socket slow = host.connect("");
    const std::jthread drip([&](std::stop_token stop) {
        while (!stop.stop_requested() && mz_send(*slow, "x", 1) == 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    EXPECT_TRUE(host.does(add("next.mz", "1;"), "(next.mz)"));
}

TEST_F(Standalone, ASpinningShredFillsTheQueueUntilItIsAborted) {
    Host host;
    EXPECT_TRUE(host.does(Packet{kAbort}.bytes(), "cannot abort shred: nothing currently running!"));
    ASSERT_TRUE(host.does(add("spin.mz", "<<< \"spinning\" >>>; while (true) {}"), "spinning"));
    std::string flood;
    for (int i = 0; i < 1100; ++i) flood += Packet{kResetId}.bytes();
    EXPECT_EQ(host.request(flood),
              refusal("[murvo]: too many commands are waiting for the virtual machine..."));
    EXPECT_TRUE(host.does(Packet{kAbort}.bytes(), "reseting shred id"));

    ASSERT_TRUE(host.does(add("spin.mz", "<<< \"again\" >>>; while (true) {}"), "again"));
    host.expect_clean_interrupt();
}

TEST_F(Standalone, AScriptRefusedForAFullQueueLeavesNothingBehind) {
    Host host;
    ASSERT_TRUE(host.does(add("spin.mz", "<<< \"spinning\" >>>; while (true) {}"), "spinning"));
    std::string flood;
    for (int i = 0; i < 1100; ++i) flood += Packet{kResetId}.bytes();
    host.request(flood);
    const std::string script = add("qq.mz", "public class QQ { } <<< \"QQ is new\" >>>;");
    EXPECT_EQ(host.request(script),
              refusal("[murvo]: too many commands are waiting for the virtual machine..."));
    EXPECT_TRUE(host.does(Packet{kAbort}.bytes(), "reseting shred id"));

    EXPECT_TRUE(host.does(script, "QQ is new"));
    host.expect_clean_interrupt();
}

TEST_F(Standalone, OnlyThisComputerCanConnect) {
    Host host;
    // Another loopback address reaches a socket that is bound to every interface.
    EXPECT_FALSE(mz_connect(*mz_tcp_create(false), "127.0.0.2", host.port));
}

TEST_F(Standalone, TheShellDrivesItsOwnMachine) {
    Host host("--shell");
    host.send("{\n<<< 6 * 7 >>>;\n1::day => now;\n} answer\n");
    EXPECT_TRUE(host.says("42 :(int)"));
    host.send("code write answer\n= 1 answer\n");
    EXPECT_TRUE(host.says("with 1 (answer)..."));
    host.send("{ 1 +; }\n");
    EXPECT_TRUE(host.says("[murvo(remote)]:operation failed (sorry)...(reason: line(1)"));
    host.send("exit\n");
    EXPECT_EQ(host.wait(), 0) << host.output();
}

TEST_F(Standalone, TheMachineOutlivesAClosedShell) {
    Host host("--shell");
    host.send("close\n");
    EXPECT_TRUE(host.says("bye!\n(note: in-process VM still running, hit ctrl-c to exit)\n"));
    EXPECT_TRUE(host.does(add("a.mz", "1::samp => now; <<< \"alive\" >>>;"), "alive"));
    host.expect_clean_interrupt();
}

TEST_F(Standalone, KeysReachScriptsAndTheTerminalIsGivenBackAtTheEnd) {
    const int typist = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_TRUE(typist >= 0 && grantpt(typist) == 0 && unlockpt(typist) == 0);
    const int terminal = open(ptsname(typist), O_RDWR | O_NOCTTY);
    const auto echoes = [&] {
        termios settings{};
        return tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ECHO) &&
               (settings.c_lflag & ICANON);
    };
    ASSERT_TRUE(echoes());
    const std::string script = R"(
        KBHit keys;
        <<< "listening" >>>;
        while (true) {
            keys => now;
            while (keys.more()) <<< "key", keys.getchar() >>>;
        })";
    for (const bool interrupted : {true, false}) {
        SCOPED_TRACE(interrupted ? "interrupt" : "kill");
        Host host("--keys", terminal);
        ASSERT_TRUE(host.does(add("keys.mz", script), "listening"));
        EXPECT_FALSE(echoes());
        ASSERT_EQ(write(typist, "az", 2), 2);
        EXPECT_TRUE(host.says("key 97"));
        EXPECT_TRUE(host.says("key 122"));
        if (interrupted) {
            host.expect_clean_interrupt();
        } else {
            host.expect_clean_kill();
        }
        EXPECT_TRUE(echoes());
    }
    close(terminal);
    close(typist);
}

TEST_F(Standalone, TimePassesOnARealStreamInEachOfTheThreeWays) {
    const JackServer jack;
    for (const char* way : {"--audio=pull", "--audio=blocking", "--audio=tick"}) {
        SCOPED_TRACE(way);
        Host host(way);
        EXPECT_TRUE(host.does(add("a.mz", "adc => dac; 100::ms => now; <<< \"played\" >>>;"), "played"));
        host.expect_clean_interrupt();
    }
}

TEST_F(Standalone, RecordingsAreCompleteHoweverTheHostEnds) {
    const std::string script = R"(
        Step step => WvOut recorder => blackhole;
        "take.wav" => recorder.wavFilename;
        FileIO notes;
        notes.open("notes.txt", FileIO.WRITE);
        notes <= "kept";
        100::samp => now;
        recorder =< blackhole;
        <<< "recorded" >>>;
        1::day => now;)";
    const std::function<void(Host&)> kEndings[] = {
        &Host::expect_clean_interrupt,
        &Host::expect_clean_kill,
        [](Host& host) {
            host.send("quit\n");
            EXPECT_EQ(host.wait(), 0) << host.output();
        },
    };
    for (const auto& end : kEndings) {
        const TempFolder fresh;
        Host host("--shell");
        ASSERT_TRUE(host.does(add("record.mz", script), "recorded"));
        end(host);
        const std::string take = read_file("take.wav");
        EXPECT_EQ(take.substr(take.find("data"), 8), std::string("data\xC8\0\0\0", 8));
        EXPECT_EQ(take.size() - take.find("data"), 8 + 200u);
        EXPECT_EQ(read_file("notes.txt"), "kept");
    }
}

}  // namespace
}  // namespace murvo::test
