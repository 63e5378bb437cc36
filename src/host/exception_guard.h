// Keeps exceptions inside the engine: its hosts are written in C.
#pragma once

#include <cxxabi.h>

#include <cstdio>
#include <exception>

namespace murvo {

/// Whether `work` succeeded. An exception, as when memory runs out, prints a line and counts as a failure.
/// A thread that is cancelled on the way, as JACK cancels the process thread of a client that it throws out,
/// ends as it was told: held here, its unwinding would end the whole process. That unwinding carries no
/// object, so the handler binds its reference to none, which the undefined-behaviour sanitizer must allow.
[[gnu::no_sanitize_undefined]] bool succeeds(auto work) {
    // The engine's own printing needs memory.
    const auto report = [](const char* reason) {
        std::fprintf(stderr, "[murvo]: internal error: %s\n", reason);
    };
    try {
        return work();
    } catch (const abi::__forced_unwind&) {
        throw;
    } catch (const std::exception& error) {
        report(error.what());
    } catch (...) {
        report("unknown exception");
    }
    return false;
}

}  // namespace murvo
