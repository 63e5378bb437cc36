#include <gmock/gmock.h>
#include <unistd.h>

#include <csignal>

#include "base/murvo_errmsg.h"
#include "host/teardown.h"

namespace murvo::test {
namespace {

using testing::ExitedWithCode;

TEST(Teardown, AnInterruptBeforeTheEngineStartsOnlyExits) {
    EM_setlog(LOG_INFO);
    EXPECT_EXIT(signal_int(SIGINT), ExitedWithCode(2), testing::Eq("[murvo]: cleaning up...\n"));
}

TEST(Teardown, ABrokenPipeDetachesOnlyAfterTheClientHasRun) {
    EM_setlog(LOG_INFO);
    const auto handle = [](bool mode) {
        g_sigpipe_mode = mode;
        signal_pipe(SIGPIPE);
        std::_Exit(0);
    };
    EXPECT_EXIT(handle(false), ExitedWithCode(0),
                testing::Eq("[murvo]: sigpipe handled - broken pipe (no connection)...\n"));
    EXPECT_EXIT(handle(true), ExitedWithCode(0), "detaching all resources");
}

TEST(Teardown, ABrokenStandardErrorIsSurvived) {
    const auto print_into_nothing = [] {
        int ends[2];
        if (pipe(ends) != 0) return;
        close(ends[0]);
        dup2(ends[1], STDERR_FILENO);
        std::signal(SIGPIPE, signal_pipe);
        print_err("lost\n");
        std::_Exit(0);
    };
    EXPECT_EXIT(print_into_nothing(), ExitedWithCode(0), "");
}

}  // namespace
}  // namespace murvo::test
