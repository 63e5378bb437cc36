// KBHit, ConsoleInput and Std.system. The engine is linked into this program, which plays a standalone host:
// it owns standard input, and may start the keyboard's thread or allow shell commands.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <termios.h>
#include <unistd.h>

#include "base/murvo_errmsg.h"
#include "host/entry.h"
#include "lib/console/keyboard.h"
#include "lib/std_library.h"
#include "support/captured_output.h"
#include "support/linked_engine.h"
#include "support/restore.h"
#include "support/wait.h"
#include "vm/murvo_event.h"

namespace murvo::test {
namespace {

using testing::HasSubstr;

// Puts a pseudo-terminal or a pipe in place of standard input and keeps the other end in typist_,
// through which a test types. Standard input belongs to the whole process, so a test picks its
// kind of input before it starts the keyboard's manager or a script. Scripts run in the engine
// inside this process, and their time advances as prints() pulls audio. What they print is
// gathered in captured_.
class Console : public testing::Test {
protected:
    void use_terminal() {
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
        // The other side can be opened only after grantpt and unlockpt.
        typist_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_TRUE(typist_ >= 0 && grantpt(typist_) == 0 && unlockpt(typist_) == 0);
        ASSERT_EQ(dup2(open(ptsname(typist_), O_RDWR | O_NOCTTY), STDIN_FILENO), STDIN_FILENO);
    }

    void use_pipe() {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_EQ(dup2(ends[0], STDIN_FILENO), STDIN_FILENO);
        typist_ = ends[1];
    }

    void type(std::string_view text) {
        ASSERT_EQ(write(typist_, text.data(), text.size()), std::ssize(text));
    }
    // Once the bytes already written have been read, the reader sees the end of the input.
    void end_input() { close(typist_); }

    // Also false when standard input is no terminal, because tcgetattr then fails.
    static bool terminal_is_normal() {
        termios settings;
        return tcgetattr(STDIN_FILENO, &settings) == 0 && (settings.c_lflag & ECHO) &&
               (settings.c_lflag & ICANON);
    }

    // Starts the engine before it hands over the script. A test that calls this twice stops the
    // engine in between.
    static void run(const char* script) {
        ASSERT_EQ(murvomain(kBlock, 44100), 0);
        ASSERT_EQ(parse_score(script), 0);
    }

    /// Pulls audio until the text has been printed.
    bool prints(std::string_view text) {
        // Each try advances the engine by 64 frames, about 1.5 ms at 44100 Hz. The search covers
        // all that has been captured so far, so text printed before the call counts too.
        return wait_until([&] {
            float block[2 * kBlock] = {};
            pull_cb2(reinterpret_cast<char*>(block), kBlock);
            return captured_.text().find(text) != std::string::npos;
        });
    }

    CapturedOutput captured_;

private:
    static constexpr int kBlock = 64;

    // Declared after captured_, so it is destroyed first, while output is still being captured.
    const StopsEngine stops_;
    int typist_ = -1;
};

TEST_F(Console, TerminalIsImmediateWhileAnyKBHitIsOn) {
    use_terminal();
    Murvo_Event event;
    KBHit first(event);
    {
        KBHit second(event);
        first.off();
        // Turning the same KBHit off twice must count once. Otherwise it would also cancel the
        // hold of the second, which is still on.
        first.off();
        EXPECT_TRUE(kb_ready());
        EXPECT_FALSE(terminal_is_normal());
    }
    // The second was never turned off, so its destructor must give up its hold.
    EXPECT_TRUE(terminal_is_normal());
    first.on();
    // Likewise a repeated on() counts once, and the single off() below is enough to restore the
    // terminal.
    first.on();
    EXPECT_FALSE(terminal_is_normal());
    first.off();
    EXPECT_TRUE(terminal_is_normal());
}

TEST_F(Console, TerminalIsRestoredAtExit) {
    use_terminal();
    // The statement runs in a child process that shares this terminal. Code 7 proves that the
    // child did change the settings, so finding them normal afterwards means that its exit put
    // them back.
    EXPECT_EXIT(std::exit(KBHitManager::init() && kb_initscr() ? 7 : 1), testing::ExitedWithCode(7), "");
    EXPECT_TRUE(terminal_is_normal());
}

TEST_F(Console, EveryKBHitGetsEveryKeyTypedAfterItJoined) {
    use_terminal();
    ASSERT_TRUE(KBHitManager::init());
    EXPECT_FALSE(KBHitManager::init());
    Murvo_Event event;
    KBHit first(event), resting(event);
    resting.off();
    type("a");
    // The "a" must have been handed out before the late reader joins, or that reader might receive
    // it as well.
    ASSERT_TRUE(wait_until([&] { return !first.empty(); }));
    KBHit late(event);
    type("\xe9");
    ASSERT_TRUE(wait_until([&] { return !late.empty(); }));

    // Keys are read as signed characters: 0xe9 is 233, and 233 - 256 = -23. The next read gives 0
    // because the earlier "a" never reached this reader.
    EXPECT_EQ(late.getch(), -23);
    EXPECT_EQ(late.getch(), 0);
    // While off, a KBHit reads 0 but still collects keys, so "a" turns up once it is on again.
    EXPECT_EQ(resting.getch(), 0);
    resting.on();
    EXPECT_EQ(resting.getch(), 'a');

    // Closing twice must not give up the first reader's place.
    EXPECT_TRUE(late.close());
    EXPECT_FALSE(late.close());
    EXPECT_EQ(first.getch(), 'a');

    all_detach();
    EXPECT_TRUE(terminal_is_normal());
    // The second key was still unread here, but after detaching a reader gives 0.
    EXPECT_EQ(first.getch(), 0);
}

TEST_F(Console, KeysWakeAWaitingShred) {
    use_terminal();
    ASSERT_TRUE(KBHitManager::init());
    run(R"(KBHit keys;
           <<< "state", keys.state(), keys.more(), keys.can_wait() >>>;
           while (true) {
               keys.hit() => now;
               <<< "key", keys.getchar() >>>;
           })");
    ASSERT_TRUE(prints("state 1 0 1"));
    type("xy");
    // 120 and 121 are the codes of "x" and "y". Waiting for the later one means that both have
    // been handled when the output is checked.
    EXPECT_TRUE(prints("key 121"));
    EXPECT_THAT(captured_.text(), HasSubstr("key 120"));
}

TEST_F(Console, KeysAreReadFromAPipeWhoseSilenceDoesNotHoldUpTheEnd) {
    use_pipe();
    const Restore level(g_loglevel);
    // Lets the message about the missing terminal through. The Restore above puts the old level
    // back.
    EM_setlog(LOG_SEVERE);
    ASSERT_TRUE(KBHitManager::init());
    Murvo_Event event;
    KBHit keys(event);
    EXPECT_THAT(captured_.err(), HasSubstr("(kbhit disabled): standard input not a tty!"));
    type("q");
    EXPECT_TRUE(wait_until([&] { return keys.getch() == 'q'; }));
    // The pipe is still open and silent, so a reader blocked on it would make this call hang.
    KBHitManager::shutdown();
}

TEST_F(Console, WithoutItsManagerAKBHitTakesNoInput) {
    use_pipe();
    type("q");
    run(R"(KBHit keys;
           50::ms => now;
           <<< "keys", keys.more(), keys.getchar() >>>;
           keys.off();
           <<< "state", keys.state() >>>;)");
    EXPECT_TRUE(prints("state 0"));
    EXPECT_THAT(captured_.text(), HasSubstr("keys 0 0"));
    // The "q" is still waiting in the pipe: nobody took it during the 50 ms that the script gave a
    // reader to do so.
    EXPECT_EQ(kb_hit(), 1);
}

TEST_F(Console, EachPromptGivesOneLineToEveryListener) {
    use_pipe();
    type("one\ntwo\n");
    run(R"(ConsoleInput asker, listener;
           <<< asker.getLine(), asker.can_wait() >>>;
           asker.prompt("name?") => now;
           50::ms => now;
           <<< asker.getLine(), asker.more(), listener.more() >>>;
           null @=> string none;
           asker.prompt(none) => now;
           listener => now;
           <<< listener.getLine(), listener.getLine() >>>;)");
    ASSERT_TRUE(prints("one two"));
    EXPECT_THAT(captured_.err(), HasSubstr("[ERROR -> getLine() called on empty Quon] 1"));
    EXPECT_THAT(captured_.err(), HasSubstr("one 0 1"));
    // A space follows the prompt's text, and the null prompt prints nothing.
    EXPECT_EQ(captured_.out(), "name? ");
}

TEST_F(Console, NoLineIsLostWhenItIsLongEmptyOrUnfinished) {
    use_pipe();
    // The first newline ends the long line and the other 199 make empty ones, which gives 200
    // lines for the loop. "end" has no newline and becomes the 201st line only because the input
    // is closed.
    type(std::string(5000, 'x') + std::string(200, '\n') + "end");
    end_input();
    run(R"(ConsoleInput input;
           0 => int characters;
           repeat (200) {
               input.prompt() => now;
               input.getLine().length() +=> characters;
           }
           input.prompt() => now;
           <<< characters, input.getLine() >>>;)");
    EXPECT_TRUE(prints("5000 end"));
}

TEST_F(Console, DetachingEndsAReadInMidLine) {
    use_pipe();
    type("never finis");
    run(R"(ConsoleInput input; input.prompt("ready") => now;)");
    ASSERT_TRUE(prints("ready "));
    // The reader has part of a line and no newline, and detaching must not wait for the rest. The
    // text typed next stays unread, which shows that no reader is left.
    all_detach();
    type("hed\n");
    EXPECT_EQ(kb_hit(), 1);
}

TEST_F(Console, AnEngineStartedAfterAnotherReadsLinesAgain) {
    use_pipe();
    run(R"(ConsoleInput input; <<< "first" >>>;)");
    ASSERT_TRUE(prints("first"));
    stop_engine();
    // Typed while no engine runs, so the line has to wait in the pipe for the reader of the next
    // one.
    type("again\n");
    run(R"(ConsoleInput input; input.prompt() => now; <<< input.getLine() >>>;)");
    EXPECT_TRUE(prints("again"));
}

TEST_F(Console, ShellCommandsRunOnceTheHostAllowsThem) {
    const Restore allowed(g_enable_system_cmd);
    g_enable_system_cmd = true;
    run(R"(<<< "status", Std.system("exit 3") >>>;)");
    // The result is the raw wait status, which holds the exit code in its second byte: 3 * 256 =
    // 768.
    EXPECT_TRUE(prints("status 768"));
}

}  // namespace
}  // namespace murvo::test
