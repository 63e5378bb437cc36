// The unit generators that open files, given a pipe that nobody holds the other end of.

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "support/engine.h"
#include "support/files.h"

namespace murvo::test {
namespace {

TEST(NamedPipe, IsRefusedAsASoundFile) {
    TempFolder folder;
    Engine engine;
    ASSERT_EQ(mkfifo("pipe.wav", 0600), 0);
    ASSERT_TRUE(engine.run(R"(SndBuf buffer; WvIn reader; WvOut writer;
                              buffer.read("pipe.wav");
                              reader.path("pipe.wav");
                              writer.wavFilename("pipe.wav");
                              <<< "on with the show", "" >>>;)"));
    engine.pull(64);
    EXPECT_THAT(
        engine.lines(),
        testing::ElementsAre("[murvo](via SndBuf): cannot load 'pipe.wav'",
                             "[murvo](via WvIn): Could not open or find file (pipe.wav).",
                             "[murvo](via WvOut): Could not create WAV file: pipe.wav", "on with the show"));
}

}  // namespace
}  // namespace murvo::test
