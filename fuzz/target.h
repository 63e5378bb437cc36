// What every fuzz target defines: one function that takes any bytes through one door of the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

void fuzz(std::string_view input);

/// The engine complains about most inputs. The fuzzer and the sanitizers write to the descriptor instead.
inline void silence_engine() {
    static FILE* const nowhere = std::fopen("/dev/null", "w");
    stdout = stderr = nowhere;
}
