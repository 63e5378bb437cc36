// Joins a target to libFuzzer or, without it, replays the files in the folders that are named.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "target.h"

// Both entry points meet here: libFuzzer calls it directly, and the replaying main below calls it
// for each file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    silence_engine();
    fuzz({reinterpret_cast<const char*>(data), size});
    return 0;
}

#ifndef MURVO_LIBFUZZER
int main(int count, char** arguments) {
    int replayed = 0;
    for (const char* folder : std::vector(arguments + 1, arguments + count)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            // The name is written before the run, so after a crash the last name shown is the
            // input that caused it. It goes to the descriptor because the first input redirects
            // the stderr stream.
            dprintf(STDERR_FILENO, "%s\n", entry.path().c_str());
            std::ifstream file(entry.path(), std::ios::binary);
            const std::vector<uint8_t> input(std::istreambuf_iterator<char>(file), {});
            LLVMFuzzerTestOneInput(input.data(), input.size());
            ++replayed;
        }
    }
    // Exits with 1 when no file was found, so an empty folder does not count as a passed replay.
    return replayed == 0;
}
#endif
