// What a running patch asks of the system. This program counts its own allocations and locks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "host/engine.h"
#include "host/entry.h"
#include "support/linked_engine.h"
#include "support/native_classes.h"

namespace {

// These count for the whole process and every thread, so the tests compare readings taken before
// and after a stretch of work.
std::atomic<long> g_allocations, g_frees, g_locks;

}  // namespace

[[gnu::noinline]] void* operator new(size_t size) {
    ++g_allocations;
    if (void* memory = std::malloc(size)) return memory;
    throw std::bad_alloc();
}

// Goes through the single-object form, so an array is counted once.
void* operator new[](size_t size) {
    return operator new(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(size);
}

[[gnu::noinline]] void operator delete(void* memory) noexcept {
    // Deleting null frees nothing and is not counted. That keeps g_allocations - g_frees equal to
    // the number of live blocks from operator new.
    g_frees += memory != nullptr;
    std::free(memory);
}

[[gnu::noinline]] void operator delete(void* memory, size_t) noexcept {
    operator delete(memory);
}

[[gnu::noinline]] void operator delete[](void* memory) noexcept {
    operator delete(memory);
}

[[gnu::noinline]] void operator delete[](void* memory, size_t) noexcept {
    operator delete(memory);
}

// The linker sends the engine's calls here.
extern "C" int __real_pthread_mutex_lock(pthread_mutex_t* mutex);
extern "C" int __wrap_pthread_mutex_lock(pthread_mutex_t* mutex) {
    // Counted before the lock is taken, so a call that has to wait is included.
    ++g_locks;
    return __real_pthread_mutex_lock(mutex);
}

namespace murvo::test {
namespace {

constexpr int kBlock = 256;

/// Returns the peak.
float pull(int blocks) {
    float peak = 0;
    while (blocks-- > 0) {
        // Two interleaved channels, cleared for every block, so the peak cannot come from samples
        // of an earlier one.
        float block[2 * kBlock] = {};
        pull_cb2(reinterpret_cast<char*>(block), kBlock);
        for (const float sample : block) peak = std::max(peak, std::fabs(sample));
    }
    return peak;
}

/// Each test starts the engine that this program links in.
struct SteadyPatch : testing::Test {
    const StopsEngine stops_;
};

TEST_F(SteadyPatch, OfEveryKindOfUnitNeitherAllocatesNorLocks) {
    ASSERT_EQ(murvomain(kBlock, 44100), 0);
    std::string script = "Noise input;";
    // Each unit generator type becomes a variable wired to the output, such as "SinOsc unitSinOsc
    // => dac;". Those with inputs are fed noise, and those with a noteOn are struck. The fixed
    // script below relies on the "unit" prefix for its names.
    for (const Murvo_Type* type : native_classes()) {
        if (!type->ugen_info) continue;
        const std::string unit = "unit" + type->name;
        script += type->name + " " + unit + " => dac;";
        if (type->ugen_info->num_ins > 0) script += "input => " + unit + ";";
        const char* note = type->name == "Mesh2D" ? ".noteOn(220, 0.8);" : ".noteOn(0.8);";
        if (type_engine_find_value(type, "noteOn")) script += unit + note;
    }
    script += R"(
        unitSndBuf.read("special:dope"); unitSndBuf.loop(1); unitWaveLoop.path("special:sinewave");
        unitLiSa.duration(second); unitLiSa.record(1); unitLiSa.play(1);
        unitDelay => Gain feedback => unitDelay; 0.5 => feedback.gain;
        unitFFT =^ unitCentroid;
        fun void wobble(Osc osc) { while (true) { Math.rand2f(200, 400) => osc.freq; samp => now; 99::samp => now; } }
        spork ~ wobble(unitSinOsc);
        while (true) { unitCentroid.upmurvo().fval(0) => unitStep.next; 512::samp => now; })";
    ASSERT_EQ(parse_score(script.c_str()), 0);
    pull(20);
    // Without this check, a wrapper that was not linked in would make the later count of zero
    // locks meaningless.
    ASSERT_GT(g_locks, 0) << "the counter is not in place";

    // The 20 blocks above let the patch start up first; only what happens from here on has to be
    // free of allocations and locks.
    const long allocations = g_allocations, frees = g_frees, locks = g_locks;
    const float peak = pull(200);
    EXPECT_EQ(g_allocations - allocations, 0);
    EXPECT_EQ(g_frees - frees, 0);
    EXPECT_EQ(g_locks - locks, 0);
    // A patch that had died or fallen silent would also allocate nothing. The peak and the two
    // living shreds, the main one and wobble, show that it was still working.
    EXPECT_GT(peak, 0.1f);
    EXPECT_EQ(g_vm->shreduler().shreds.size(), 2u);
}

TEST_F(SteadyPatch, MemoryStaysFlatOverAMillionPasses) {
    ASSERT_EQ(murvomain(kBlock, 44100), 0);
    ASSERT_EQ(parse_score(R"(
        class Note { string name; int partials[2]; }
        fun Note make(int i) { Note note; "n" + i => note.name; [note] @=> Note list[]; return list[0]; }
        fun void voice(Note note) { SinOsc s => Pan2 pan => dac; samp => now; }
        MaxMessage out;
        for (0 => int i; i < 1000000; i++) {
            make(i) @=> Note @ note;
            if (i % 8 == 0) { spork ~ voice(note); samp => now; }
        }
        out.floatout(1);
        second => now;)"),
              0);
    // Time moves one sample for every eight passes, so these 2560 samples cover about 20,000
    // passes before the baseline is taken.
    pull(10);
    const long early = g_allocations - g_frees;
    long most = early;
    // Memory is read between blocks until check_vals() succeeds. The check on the machine ends the
    // loop if the script dies early.
    for (int values[1000]; !check_vals(values); pull(1)) {
        ASSERT_TRUE(g_vm->is_running());
        most = std::max(most, g_allocations - g_frees);
    }
    // One block leaked per pass would add nearly a million, so a margin of 50 allows for
    // fluctuation but not for growth.
    EXPECT_LT(most - early, 50);
}

}  // namespace
}  // namespace murvo::test
