// Death tests run their statement in a copy of the test program that `fork` makes.
#pragma once

#include <gtest/gtest.h>

/// Skips a death test whose copy starts a thread, as a compile from the main thread does in a sanitized
/// build. The thread sanitizer starts no thread in a copy of a process that had threads, and the compiler of
/// an earlier compile keeps one.
/// Clang answers `__has_feature`, and defines the name that GCC gives only from version 22.
#if defined(__SANITIZE_THREAD__)
#define MURVO_TEST_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MURVO_TEST_THREAD_SANITIZER 1
#endif
#endif

#if defined(MURVO_TEST_THREAD_SANITIZER)
#define SKIP_WHERE_A_COPY_CANNOT_START_THREADS() \
    GTEST_SKIP() << "the thread sanitizer starts no thread after a fork of a process with threads"
#else
#define SKIP_WHERE_A_COPY_CANNOT_START_THREADS() static_cast<void>(0)
#endif
