// Guards for the settings of the engine and of the process, so that a test leaves them as it found them and
// no test depends on what ran before it in the same program.
//
//     const Restore level(g_loglevel);
//     EM_setlog(LOG_ALL);  // back to the level it had once `level` goes
#pragma once

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace murvo::test {

/// The type in which a variable's value is kept: that of its value, also for an atomic.
template <class T>
struct Held {
    using type = T;
};
template <class T>
struct Held<std::atomic<T>> {
    using type = T;
};

/// Gives a variable back the value it had when the guard was made.
template <class T>
class Restore {
public:
    explicit Restore(T& variable) : variable_(variable), kept_(variable) {}
    Restore(const Restore&) = delete;
    ~Restore() { variable_ = kept_; }

private:
    T& variable_;
    const typename Held<std::remove_cv_t<T>>::type kept_;
};

/// Gives an environment variable back its value, or its absence.
class RestoreEnvironment {
public:
    explicit RestoreEnvironment(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) kept_ = value;
    }
    RestoreEnvironment(const RestoreEnvironment&) = delete;
    ~RestoreEnvironment() { kept_ ? setenv(name_, kept_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> kept_;
};

/// Runs a function when the scope ends, for a setting that is only reached through calls.
template <class Undo>
class AtEnd {
public:
    explicit AtEnd(Undo undo) : undo_(std::move(undo)) {}
    AtEnd(const AtEnd&) = delete;
    ~AtEnd() { undo_(); }

private:
    Undo undo_;
};

}  // namespace murvo::test
