// A fresh private copy of the built engine, driven through its entry functions as a host would.
//
//     Engine engine;
//     ASSERT_TRUE(engine.run("Step s => dac; 0.5 => s.next; <<< 1 + 2 >>>; 1::second => now;"));
//     EXPECT_EQ(engine.pull(64).left[0], 0.5f);
//     EXPECT_THAT(engine.lines(), ElementsAre("3 :(int)"));
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loader/object_file.h"
#include "support/captured_output.h"

namespace murvo::test {

/// Two channels of equal length.
struct Audio {
    std::vector<float> left, right;

    size_t frames() const { return left.size(); }
    /// The greatest magnitude on either channel.
    float peak() const;
};

struct EngineOptions {
    int rate = 44100;
    int block = 64;
    /// Runs a sleeping shred first, as murvo~ does. Without it the machine halts with its last shred.
    bool keep_alive = true;
    /// Calls `murvomain` and takes the first block, which is always silent.
    bool start = true;
    /// In place of a private copy, drives the engine that the test program itself holds and exports.
    bool linked_in = false;
};

class Engine {
public:
    /// Throws when the engine cannot be linked or started.
    explicit Engine(const EngineOptions& options = {});
    ~Engine() { detach(); }

    /// Compiles the text, which then starts with the next pull. False when it was refused.
    bool run(const std::string& text);

    /// Computes whole blocks: as many as it takes to cover the frames, the seconds or the input.
    Audio pull(size_t frames);
    Audio pull_seconds(double seconds);
    Audio pull(const Audio& input);

    /// Pulls no faster than a sound card would until `done` holds, for scripts that wait for other threads.
    /// False when it still does not after this many seconds of audio.
    bool play_until(const std::function<bool()>& done, double seconds = 30);
    bool play_until_printed(std::string_view text);

    /// What was printed on both streams, less the machine's notice for each text given to `run`.
    std::string output() const;
    std::vector<std::string> lines() const { return split_lines(output()); }
    bool printed(std::string_view text) const { return output().find(text) != std::string::npos; }
    /// The output as it was written, by stream.
    CapturedOutput& captured() { return captured_; }

    /// The number of blocks that sent a bang, and the values of each block that sent some.
    int bangs() const { return bangs_; }
    const std::vector<std::vector<float>>& lists() const { return lists_; }
    bool set_inlet(int inlet, float value, int declared_inlets = 8);

    /// Makes the engine complete its files and let go of its ports and devices.
    void detach();

    /// An exported function or variable, or null: `symbol<int(char*, int)>("pull_cb2")`.
    template <class T>
    T* symbol(const std::string& name) const {
        return reinterpret_cast<T*>(address_of(name));
    }

private:
    void* address_of(const std::string& name) const;
    /// Computes `block_` in place and collects what the scripts sent.
    void exchange_block();

    CapturedOutput captured_;
    EngineOptions options_;
    NSModule module_;
    int (*parse_score_)(const char*) = symbol<int(const char*)>("parse_score");
    int (*pull_cb2_)(char*, int) = symbol<int(char*, int)>("pull_cb2");
    int (*check_bang_)() = symbol<int()>("check_bang");
    int (*check_vals_)(int*) = symbol<int(int*)>("check_vals");
    std::vector<float> block_;
    int bangs_ = 0;
    std::vector<std::vector<float>> lists_;
};

}  // namespace murvo::test
