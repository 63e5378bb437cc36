/*
 * Drives otf_send_cmd with command words and checks both ends: the packets that reach a fake
 * server on the loopback address, and what the client prints. The fixture keeps one server for the
 * whole test, and its request is taken after a send to be compared. Other cases use a port that
 * refuses, or a server with a chosen reply, to tell failures that make the call return false from
 * those that are only printed.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>

#include "host/fake_server.h"
#include "host/otf/otf_client.h"
#include "support/captured_output.h"
#include "support/files.h"

namespace murvo::test {
namespace {

using Words = std::vector<std::string>;

struct Client : testing::Test {
    bool send(const Words& words, int port) {
        // Starts again at the first word, so that the index left behind shows how far the client
        // read: past the end for a list of ids or files, otherwise on the last word used.
        index = 0;
        return otf_send_cmd(words, index, kLoopbackAddress, port, &is_command);
    }
    bool send(const Words& words) { return send(words, server.port()); }

    TempFolder folder;
    CapturedOutput output;
    FakeServer server;
    size_t index = 0;
    bool is_command = false;
};

TEST_F(Client, EachFormBecomesItsPackets) {
    // The id "x" reads as 0, and 4294967297, which is 2^32 + 1, stops at INT32_MAX instead of
    // wrapping to 1. The "1" after "--" is not used, so the index stays 0.
    const struct {
        Words words;
        Request request;
        size_t index = 0;
    } kCases[] = {
        {{"--remove", "3", "7"}, {{kRemove, 3}, {kRemove, 7}}, 3},
        {{"-", "x", "4294967297"}, {{kRemove, 0}, {kRemove, INT32_MAX}}, 3},
        {{"--", "1"}, {{kRemove, -1}}},
        {{"--removeall"}, {{kRemoveAll}}},
        {{"--remall"}, {{kRemoveAll}}},
        {{"--remove.all"}, {{kRemoveAll}}},
        {{"--kill"}, {{kRemoveAll}, {kKill}}},
        {{"--kill", "5"}, {{kRemoveAll}, {kKill, 5}}, 1},
        {{"--time"}, {{kTime}}},
        {{"--rid"}, {{kResetId}}},
        {{"--status"}, {{kStatus}}},
        {{"^"}, {{kStatus}}},
        {{"--abort.shred"}, {{kAbort}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.words[0]);
        EXPECT_TRUE(send(c.words));
        EXPECT_EQ(server.take(), c.request);
        EXPECT_EQ(index, c.index);
        EXPECT_TRUE(is_command);
    }
    EXPECT_EQ(output.text(), "");
}

TEST_F(Client, FilesTravelInPacketsOf512Bytes) {
    const std::string first(512, 'a'), second(512, 'b');
    write_file("long.mz", first + second);
    write_file("empty.mz", "");
    EXPECT_TRUE(send({"--add", "long:1:2", "missing", "empty.mz"}));
    // The third value counts the bytes still to come: 1024 with the name, then 512, then 0. An
    // empty file is its name packet alone, and the missing one is reported without failing the
    // rest.
    EXPECT_EQ(server.take(), (Request{{kAdd, 1, 1024, 0, 0, "long:1:2"},
                                      {kAdd, 1, 512, 512, 512, first},
                                      {kAdd, 1, 0, 512, 512, second},
                                      {kAdd, 1, 0, 0, 0, "empty.mz"}}));
    EXPECT_EQ(index, 4u);
    EXPECT_EQ(output.err(), "[murvo]: cannot open file 'missing' for [add]...\n");

    write_file("b", "12345");
    EXPECT_TRUE(send({"=", "9", "b", "more"}));
    EXPECT_EQ(server.take(), (Request{{kReplace, 9, 5, 0, 0, "b"}, {kReplace, 9, 0, 5, 5, "12345"}}));
    EXPECT_EQ(index, 2u);
}

TEST_F(Client, AFileThatCannotBeSentLeavesAnEmptyRequest) {
    // Opening a pipe without a writer would block, so the client has to refuse it for what it is.
    mkfifo("pipe", 0600);
    const std::pair<Words, std::string> kCases[] = {
        {{"+", ":x"}, "[murvo]: malformed filename + argument list...\n    -->  ':x'"},
        {{"+", "pipe"}, "[murvo]: cannot open file 'pipe' for [add]...\n"},
        {{"--replace", "1", "."}, "[murvo]: cannot open file '.' for [replace]...\n"},
        {{"+", std::string(512, 'x')},
         "[murvo]: filename + argument list is longer than 511 characters...\n"},
    };
    for (const auto& [words, message] : kCases) {
        output.clear();
        EXPECT_FALSE(send(words));
        EXPECT_EQ(server.take(), Request{});
        EXPECT_EQ(output.err(), message);
    }
}

TEST_F(Client, AFileShorterThanItsSizeEndsWithAReadError) {
    // The kernel gives such files the size of a page, whatever they hold.
    const std::string path = "/sys/devices/system/cpu/online";
    if (!std::filesystem::exists(path)) GTEST_SKIP();
    EXPECT_FALSE(send({"+", path}));
    const Request request = server.take();
    ASSERT_EQ(request.size(), 3u);
    EXPECT_EQ(request[1].length, std::ssize(read_file(path)));
    // The name and the data have gone out by the time the size proves too large, so a third packet
    // with -1 and no data ends the file.
    EXPECT_EQ(request[2].param2, -1);
    EXPECT_EQ(request[2].length, 0);
    EXPECT_EQ(output.err(), "[murvo]: error while reading '" + path + "'...\n");
}

TEST_F(Client, WordsAreCheckedBeforeConnecting) {
    // A connection attempt would add its own line to the output compared below, which has none.
    const DeafPort nobody;
    for (const Words& words : {Words{"+"}, {"-"}, {"=", "1"}}) {
        EXPECT_FALSE(send(words, nobody.port()));
        EXPECT_TRUE(is_command);
    }
    EXPECT_FALSE(send({"--ad", "x"}, nobody.port()));
    EXPECT_FALSE(is_command);
    EXPECT_EQ(output.err(),
              "[murvo]: not enough arguments following [add]...\n"
              "[murvo]: not enough arguments following [remove]...\n"
              "[murvo]: not enough arguments following [replace]...\n");
}

TEST_F(Client, NoConnectionIsAFailure) {
    const DeafPort nobody;
    // The last port is the server's own again if cut to 16 bits: 8000 + 65536 = 73536 would reach
    // port 8000 without a range check.
    for (const int port : {nobody.port(), -server.port(), server.port() + 65536}) {
        output.clear();
        EXPECT_FALSE(send({"^"}, port));
        EXPECT_EQ(output.err(), "cannot open TCP socket on 127.0.0.1:" + std::to_string(port) + "...\n");
    }
}

TEST_F(Client, ARefusalOrAMissingReplyIsPrintedButCountsAsSent) {
    const auto said_after = [&](const std::string& reply) {
        output.clear();
        // The temporary server lives until the whole statement ends, so it can still answer during
        // send().
        EXPECT_TRUE(send({"^"}, FakeServer(reply).port()));
        return output.err();
    };
    const std::string sorry = "[murvo(remote)]:operation failed (sorry)...(reason: ";
    EXPECT_EQ(said_after(Packet{.buffer = "[a.mz]:line(1): bad"}.bytes()), sorry + "line(1): bad)\n");
    EXPECT_EQ(said_after(Packet{.buffer = std::string(512, 'x')}.bytes()),
              sorry + std::string(511, 'x') + ")\n");
    EXPECT_EQ(said_after(kSuccess.bytes().substr(0, 100)), "[murvo]: remote operation timed out...\n");
}

}  // namespace
}  // namespace murvo::test
