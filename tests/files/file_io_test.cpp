// What scripts cannot arrange for themselves: pipes, a full disk, a lack of threads and the end of the
// process.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "support/engine.h"
#include "support/files.h"
#include "support/forking.h"

namespace murvo::test {
namespace {

using testing::ElementsAre;

constexpr char kFailedWrite[] = "[murvo](via FileIO): cannot write: I/O stream failed";

// Each script finds f already declared by play(). A script that is refused ends play() but not the
// test that called it.
struct FileIO : testing::Test {
    void play(const std::string& text) {
        ASSERT_TRUE(engine.run("FileIO f;" + text));
        engine.pull(64);
    }

    TempFolder folder;
    Engine engine;
};

// Opening for writing alone gives 0, as nobody reads the pipe. The default mode does open it, and
// f then reads back its own line. The next read finds nothing and sets eof instead of waiting.
TEST_F(FileIO, NeverWaitsForAPipeOrADevice) {
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    play(R"(<<< f.open("pipe", FileIO.WRITE) >>>;
            f.open("pipe"); f <= "back\n";
            <<< f.readLine(), "" >>>;
            f.readLine();
            <<< f.eof() >>>;
            f.open("/dev/zero", FileIO.READ); f.readLine();
            <<< f.eof() >>>;)");
    EXPECT_THAT(engine.lines(), ElementsAre("0 :(int)", "back", "1 :(int)", "1 :(int)"));
}

TEST_F(FileIO, ABrokenPipeIsAFailedWrite) {
    // Under the default action a stray SIGPIPE would end the whole test process, so reaching the
    // expectation is part of the proof.
    std::signal(SIGPIPE, SIG_DFL);
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    // A reader must exist before the script opens the pipe for writing. O_NONBLOCK keeps this open
    // from waiting for a writer.
    const int reader = open("pipe", O_RDONLY | O_NONBLOCK);
    // The shred sleeps for 100 samples and play() pulls 64, so the reader is gone before the
    // write. The second pull, up to 128, wakes it.
    play(R"(f.open("pipe", FileIO.WRITE); 100::samp => now; f <= "anyone?";)");
    close(reader);
    engine.pull(64);
    EXPECT_THAT(engine.lines(), ElementsAre(kFailedWrite));
}

TEST_F(FileIO, BufferedTextThatDoesNotFitIsReported) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before;
    getrlimit(RLIMIT_FSIZE, &before);
    // Two bytes cannot hold the four of "long". Only the soft limit is lowered, so that it can be
    // raised again afterwards.
    const rlimit tiny{2, before.rlim_max};
    setrlimit(RLIMIT_FSIZE, &tiny);
    play(R"(f.open("a.txt", FileIO.WRITE); f <= "long"; f.flush();
            f.open("b.txt", FileIO.WRITE); f <= "long"; f.close();)");
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_THAT(engine.lines(), ElementsAre(kFailedWrite, kFailedWrite));
}

TEST_F(FileIO, WithoutAWorkerTheShredGoesOn) {
    pthread_attr_t usual, impossible;
    pthread_getattr_default_np(&usual);
    pthread_attr_init(&impossible);
    // No address space holds a stack of 2^60 bytes, so threads started with the default attributes
    // fail until the usual ones are restored.
    pthread_attr_setstacksize(&impossible, size_t{1} << 60);
    pthread_setattr_default_np(&impossible);
    play(R"(f.open("a.txt"); f.mode(IO.MODE_ASYNC); f.write("lost"); <<< f.tell() >>>;)");
    pthread_setattr_default_np(&usual);
    EXPECT_THAT(engine.lines(),
                ElementsAre("(FileIO): failed to start thread for asynchronous mode I/O", "0 :(int)"));
}

TEST_F(FileIO, OpenFilesAreWrittenAtExit) {
    SKIP_WHERE_A_COPY_CANNOT_START_THREADS();
    const auto write_and_exit = [this] {
        play(R"(FileIO g; f.open("sync.txt"); g.open("async.txt"); g.mode(IO.MODE_ASYNC);
                f.write("kept"); g.write("too"); 1::day => now;)");
        // exit() does not destroy the fixture's engine, and the shred still sleeps with both files
        // open, so the text has to be written by what runs at exit.
        std::exit(0);
    };
    EXPECT_EXIT(write_and_exit(), testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_file("sync.txt"), "kept");
    EXPECT_EQ(read_file("async.txt"), "too");
}

}  // namespace
}  // namespace murvo::test
