#include <gmock/gmock.h>

#include "host/fake_server.h"
#include "host/otf/otf_wire.h"
#include "host/shell/murvo_console.h"
#include "support/captured_output.h"
#include "support/files.h"
#include "support/restore.h"

namespace murvo::test {
namespace {

using testing::ElementsAre;
using testing::StartsWith;
using testing::UnorderedElementsAre;

const std::string kExcess = "warning: ignoring excess arguments...\n";

struct Shell : testing::Test {
    struct Exchange {
        std::string line, result{};
        bool succeeds = true;
    };

    Shell() {
        g_port = server.port();
        shell.init(nullptr, std::make_unique<Murvo_Console>());
    }

    std::string say(const std::string& line) {
        std::string result = "stale";
        shell.execute(line, result);
        return result;
    }

    void converse(std::initializer_list<Exchange> exchanges) {
        for (const auto& [line, expected, succeeds] : exchanges) {
            std::string result = "stale";
            EXPECT_EQ(shell.execute(line, result), succeeds) << line;
            EXPECT_EQ(result, expected) << line;
        }
    }

    /// The text of the one short file in the next request.
    std::string code_sent() {
        const Request request = server.take();
        return request.size() == 2 ? request[1].buffer.substr(0, request[1].length) : "(no file)";
    }

    /// What the console shows while the shell runs on this input.
    std::string session(const std::string& input) {
        write_file("input", input);
        EXPECT_TRUE(std::freopen("input", "r", stdin));
        output.clear();
        shell.run();
        return output.out();
    }

    void attach_to_nobody() { say("vm @ localhost:" + std::to_string(nobody.port())); }

    const Restore<int> port_{g_port};
    const RestoreEnvironment temporary_{"TMPDIR"}, home_{"HOME"};
    TempFolder folder;
    CapturedOutput output;
    FakeServer server;
    DeafPort nobody;
    Murvo_Shell shell;
};

TEST(ShellWords, QuotesJoinAndBackslashesEscapeOnlyTheOpenQuote) {
    const std::pair<const char*, Arguments> kCases[] = {
        {" \t\r\n", {}},
        {" a\tbc \v d\n", {"a", "bc", "d"}},
        {"a'b c'd \"e 'f\"", {"ab cd", "e 'f"}},
        {R"('it\'s' "it\'s" a\b)", {"it's", R"(it\'s)", R"(a\b)"}},
        {"'' a \"\"", {"a"}},
        {"a b'c d", {"a"}},
    };
    for (const auto& [text, expected] : kCases) {
        Arguments tokens;
        tokenize_string(text, tokens);
        EXPECT_EQ(tokens, expected) << text;
    }
}

TEST_F(Shell, NeedsToBeInitialisedOnceWithAUserInterface) {
    Murvo_Shell raw;
    std::string result = "untouched";
    EXPECT_FALSE(raw.execute("pwd", result));
    EXPECT_EQ(result, "untouched");
    raw.run();
    EXPECT_FALSE(raw.init(nullptr, nullptr));
    EXPECT_EQ(output.err(),
              "[murvo](via shell): shell not initialized...\n"
              "[murvo](via shell): NULL ui passed to Murvo_Shell::init...");
    EXPECT_TRUE(shell.init(nullptr, nullptr));
    EXPECT_FALSE(shell.exit());
}

TEST_F(Shell, HelpIsNoCommand) {
    converse(
        {{"help", "help: command not found\n", false}, {"PWD", "PWD: command not found\n", false}, {"  "}});
    Murvo_Shell::Command_Help help;
    Arguments none;
    std::string result;
    EXPECT_EQ(help.execute(none, result), 0);
    EXPECT_EQ(result + help.usage() + help.long_usage(), "no usage specifiedno usage specified");
}

TEST_F(Shell, TheConsolePromptsForEachWholeLine) {
    const std::string word(300, 'x');
    EXPECT_EQ(session(word + "\n\n{\n{ }\n{\n}\n}\nlast"),
              "welcome to murvo shell!\nmurvo %> " + word +
                  ": command not found\nmurvo %> murvo %> code  1> code  1> code  2> code  1> murvo %> "
                  "last: command not found\nmurvo %> ");
    EXPECT_EQ(code_sent(), "\n{ }\n{\n}\n");
}

TEST_F(Shell, ClosingEndsTheLoopForGood) {
    EXPECT_EQ(session("close now\npwd\n"),
              "welcome to murvo shell!\nmurvo %> closing murvo shell...  bye!\nclose: " + kExcess);
    EXPECT_EQ(session("pwd\n"), "welcome to murvo shell!\n");
    converse({{"quit now", "exit: " + kExcess}});
}

TEST_F(Shell, ShredCommandsSendRequests) {
    write_file("a b.mz", "");
    const Packet add{kAdd, 1, 0, 0, 0, "a b:1"}, replace{kReplace, 2, 0, 0, 0, "a b"};
    const struct {
        Exchange exchange;
        Request request;
    } kCases[] = {
        {{"+ 'a b':1"}, {add}},
        {{"add 'a b:1' 'a b:1'"}, {add, add}},
        {{"- 1 2"}, {{kRemove, 1}, {kRemove, 2}}},
        {{"remove 3"}, {{kRemove, 3}}},
        {{"-- x", "removelast: " + kExcess}, {{kRemove, -1}}},
        {{"removeall"}, {{kRemoveAll}}},
        {{"status"}, {{kStatus}}},
        {{"^"}, {{kStatus}}},
        {{"= 2 'a b'"}, {replace}},
        {{"replace 2 'a b' 3", "repalce: warning: ignoring excess arguments\n"}, {replace}},
        {{"replace 2 'a b' 3 c"}, {replace}},
        {{"replace 2 'a b' 3 c d", "repalce: warning: ignoring excess arguments\n"}, {replace}},
        {{"kill 9", "kill: " + kExcess}, {{kRemoveAll}, {kKill}}},
    };
    for (const auto& [exchange, request] : kCases) {
        converse({exchange});
        EXPECT_EQ(server.take(), request) << exchange.line;
    }
}

TEST_F(Shell, ShredCommandsReportMisuseAndUnreachableMachines) {
    attach_to_nobody();
    converse({
        {"+", "usage: add file ...\n", false},
        {"-", "usage: remove shred_number ...\n", false},
        {"^ x", "usage: status\n", false},
        {"removeall x", "usage removeall\n", false},
        {"= 1", "replace: error: insufficient arguments...\n"},
        {"+ a", "add: error: command failed\n", false},
        {"- 1", "remove: error: command failed\n", false},
        {"--", "removelast: error: command failed\n", false},
        {"^", "status: error: command failed\n", false},
        {"removeall", "removeall: error: command failed\n", false},
        {"= 1 a", "replace: error: command failed\n"},
        {"kill", "kill: error: command failed"},
    });
}

TEST_F(Shell, MachinesAreAttachedSavedAndSwapped) {
    const std::string home = "localhost:" + std::to_string(server.port());
    g_port = 8888;
    converse({
        {"vm", "usage: vm [command] [args] ...\n"},
        {"vm fly", "error: vm fly: command not found\n"},
        {"vm attach", "localhost:8888 is now current VM\n"},
        {"vm @ stage x", "stage:8888 is now current VM\n" + kExcess},
        {"vm add", "stage:8888 saved as VM 1\n"},
        {"vm @+ foyer:+65535 x", "foyer:65535 saved as VM 2\n"},
        {"vm + x", "foyer:65535 saved as VM 3\n" + kExcess},
        {"vm - 1 1 x 9 -1",
         "error: invalid VM id: 1\nerror: invalid VM id: x\nerror: invalid VM id: 9\nerror: invalid VM id: "
         "-1\n"},
        {"vm remove 3"},
        {"vm swap", "error: too few arguments...\n"},
        {"vm <- 1", "error: invalid VM: 1\n"},
        {"vm < -1", "error: invalid VM: -1\n"},
        {"vms", "current VM: foyer:65535\nVM 0: " + home + "\nVM 2: foyer:65535\n"},
        {"vm < foo", "current VM is now " + home + "\n"},
        {"vm swap 2", "current VM is now foyer:65535\n"},
        {"vm swap 0 x", "current VM is now " + home + "\n" + kExcess},
    });
    for (const std::string port : {"", "bad", "0", "-1", "65536"}) {
        const std::string error =
            "error: invalid port '" + port + "'\nerror: unable to attach to h:" + port + "\n";
        converse({{"vm @ h:" + port, error}, {"vm @+ h:" + port, error}});
    }
    converse({{"vm list x", "current VM: " + home + "\nVM 0: " + home + "\nVM 2: foyer:65535\n" + kExcess}});
}

TEST_F(Shell, BlocksAreSentWhateverTheAliasesAndTheTemporaryFolder) {
    std::filesystem::create_directory("a b:c");
    setenv("TMPDIR", (folder / "a b:c").c_str(), 1);
    converse({{"alias +=pwd code=pwd"},
              {" { one; } 'a name' x"},
              {"unalias code"},
              {"code print 'a name'", "a name:\n one; \n"}});
    EXPECT_EQ(code_sent(), " one; ");
    EXPECT_TRUE(std::filesystem::is_empty("a b:c"));

    setenv("TMPDIR", "/no/such/folder", 1);
    EXPECT_EQ(say("{ two; }"), "shell: error: unable to generate tmpfile name\n");
    setenv("TMPDIR", "/proc", 1);
    EXPECT_THAT(say("{ two; }"), StartsWith("shell: error: unable to open tmpfile '/proc/"));
}

TEST_F(Shell, CodeIsKeptByName) {
    converse({
        {"code", "usage: code [command] [args] ...\n"},
        {"code fly", "error: code fly: command not found\n"},
        {"code save", "error: please specify a name to identify the code\n"},
        {"code save a", "error: no code to save\n"},
        {"code print", "error: no code to print\n"},
        {"code add", "error: no code to add\n"},
        {"code delete", "error: specify the code to delete\n"},
        {"{first} b"},
        {"{second}"},
        {"code save a x", kExcess},
        {"code list x", "a\nb\n" + kExcess},
        {"code print", "second\n"},
        {"code print b c a", "b:\nfirst\nerror: code c not found\na:\nsecond\n"},
        {"code + c b", "error: code c not found\n"},
        {"code add"},
    });
    for (const char* code : {"first", "second", "first", "second"}) EXPECT_EQ(code_sent(), code);

    attach_to_nobody();
    const std::string failed = "add: error: command failed\n";
    converse({
        {"code add a b", failed + failed},
        {"{third} c", failed},
        {"code delete a d b", "error: code d not found\n"},
        {"code list", "c\n"},
    });
}

TEST_F(Shell, CodeIsWrittenToFilesAndReadFromThem) {
    write_file("v1.0/x", "plain");
    write_file("empty", "");
    converse({
        {"code read", "error: insufficient arguments...\n"},
        {"code write", "error: insufficient arguments...\n"},
        {"code read none", "error: unable to open none for reading\n"},
        {"code read empty", "error: unable to read empty, or file is empty\n"},
        {"code read v1.0", "error: unable to read v1.0, or file is empty\n"},
        {"code read ./v1.0/x"},
        {"code read v1.0/x a z", kExcess},
        {"code write a"},
        {"code write a v1.0/y.z.mz z", kExcess},
        {"code write b", "error: code b not found\n"},
        {"code write a no/file", "error: unable to open no/file for writing\n"},
        {"code write a /dev/full", "error: unable to write to /dev/full\n"},
        {"code read v1.0/y.z.mz"},
        {"code list", "./v1.0/x\na\nv1.0/y.z\n"},
    });
    EXPECT_EQ(read_file("a.mz"), "plain");
}

TEST_F(Shell, ReadCodeEndsEachPieceOfTheFileAtANulByte) {
    using namespace std::string_literals;
    write_file("n.mz", "ab\0cd\n"s);
    // A line longer than a piece of 255 characters goes on after a NUL byte in its first piece.
    write_file("long", "a\0"s + std::string(253, 'x') + "tail\n");
    EXPECT_EQ(
        session("code read n.mz\ncode print n\ncode read long\ncode print long\n"),
        "welcome to murvo shell!\nmurvo %> murvo %> n:\nab\nmurvo %> murvo %> long:\natail\n\nmurvo %> ");
}

TEST_F(Shell, TheConsoleWritesAResultAsItIs) {
    using namespace std::string_literals;
    output.clear();
    Murvo_Console().next_result("a\0b\n\0"s);
    EXPECT_EQ(output.out(), "a\0b\n\0"s);
}

TEST_F(Shell, DirectoriesAreListedAndEntered) {
    write_file("sub/file", "");
    EXPECT_THAT(split_lines(say("ls")), UnorderedElementsAre(".", "..", "sub"));
    EXPECT_THAT(split_lines(say("ls sub")), UnorderedElementsAre(".", "..", "file"));
    const auto any = testing::_;
    EXPECT_THAT(split_lines(say("ls sub none")),
                ElementsAre("sub:", any, any, any, "", "ls: error: unable to open directory none"));

    const std::string top = std::filesystem::current_path();
    setenv("HOME", top.c_str(), 1);
    converse({{"cd sub x"}, {"pwd", top + "/sub\n"}, {"cd none", "cd: error: command failed\n"}, {"cd"}});
    unsetenv("HOME");
    converse({{"cd", "cd: error: command failed\n"}, {"pwd x", top + "\npwd: " + kExcess}});
}

TEST_F(Shell, AliasesExpandOnceEach) {
    converse({
        {"alias"},
        {"alias v=old v='vm swap' w=v none= ring=round round=ring vms='vms x=y'"},
        {"alias v u", "alias v='vm swap'\nalias: error: alias u not found\n"},
        {"w 7", "error: invalid VM: 7\n"},
        {"none"},
        {"ring", "ring: command not found\n", false},
        {"unalias v w none u ring round", "error: alias u not found\n"},
        {"alias", "alias vms='vms x=y'\n"},
    });
    EXPECT_TRUE(say("vms").ends_with(kExcess));
}

TEST_F(Shell, SourcedFilesRunLineByLineButNeverInsideThemselves) {
    const std::string long_line(400, 'x');
    write_file("outer", "oops\n. inner\n{\n" + long_line + "\n");
    write_file("inner", "source ./outer");
    converse({
        {"source none outer",
         "error: unable to open file noneoops: command not found\nerror: file ./outer is already being "
         "sourced\n"},
        {"}"},
    });
    EXPECT_EQ(code_sent(), "\n" + long_line + "\n");
    write_file("twice", "oops");
    converse({{". twice twice", "oops: command not found\noops: command not found\n"}});
}

}  // namespace
}  // namespace murvo::test
