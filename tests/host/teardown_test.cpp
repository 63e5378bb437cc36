#include <gmock/gmock.h>
#include <unistd.h>

#include <csignal>

#include "base/murvo_errmsg.h"
#include "host/teardown.h"
#include "support/restore.h"

namespace murvo::test {
namespace {

using testing::ExitedWithCode;

/// The handlers' lines are checked whole, and an exit also runs the handlers that earlier tests of this
/// program left registered, so each death test runs in a fresh copy of the program. The log level is set
/// quietly, as that copy sets it again.
struct Teardown : testing::Test {
    Teardown() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    const Restore<std::atomic<int>> level_{g_loglevel};
};

TEST_F(Teardown, AnInterruptBeforeTheEngineStartsOnlyExits) {
    g_loglevel = LOG_INFO;
    EXPECT_EXIT(signal_int(SIGINT), ExitedWithCode(2), testing::Eq("[murvo]: cleaning up...\n"));
}

TEST_F(Teardown, ABrokenPipeDetachesOnlyAfterTheClientHasRun) {
    g_loglevel = LOG_INFO;
    const auto handle = [](bool mode) {
        g_sigpipe_mode = mode;
        signal_pipe(SIGPIPE);
        std::_Exit(0);
    };
    EXPECT_EXIT(handle(false), ExitedWithCode(0),
                testing::Eq("[murvo]: sigpipe handled - broken pipe (no connection)...\n"));
    EXPECT_EXIT(handle(true), ExitedWithCode(0), "detaching all resources");
}

TEST_F(Teardown, ABrokenStandardErrorIsSurvived) {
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
