// Which sanitizers the build has, for the few things that they change, such as the stack that work takes.
// GCC defines its own names; Clang answers `__has_feature`, and defines GCC's names only from version 22.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define MURVO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MURVO_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define MURVO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MURVO_THREAD_SANITIZER 1
#endif
#endif

#ifndef MURVO_ADDRESS_SANITIZER
#define MURVO_ADDRESS_SANITIZER 0
#endif
#ifndef MURVO_THREAD_SANITIZER
#define MURVO_THREAD_SANITIZER 0
#endif
