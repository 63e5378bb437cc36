// The shreduler owns the clock: it says which shred is due, and computes the sound in between.
#pragma once

#include <map>

#include "vm/frame_io.h"
#include "vm/graph.h"
#include "vm/murvo_shred.h"

namespace murvo {

struct Murvo_VM_Shred_Status {
    uint32_t xid;
    std::string name;
    double start;
    bool has_event;
};

struct Murvo_VM_Status {
    uint32_t srate = 0;
    double now_system = 0;
    uint32_t t_hour = 0, t_minute = 0, t_second = 0;
    std::vector<Murvo_VM_Shred_Status> list;  ///< in order of id
};

class Murvo_VM_Shreduler {
public:
    /// Shreds due at the same time run in the order in which they were scheduled.
    bool shredule(Murvo_VM_Shred& shred, double wake_time);
    bool shredule(Murvo_VM_Shred& shred) { return shredule(shred, now_system); }
    /// A shred is due from half a sample before its wake time.
    bool any_due() const { return !heap_.empty() && heap_[0].time <= now_system + 0.5; }
    /// Takes the next due shred, if there is one.
    Murvo_VM_Shred* get();
    /// Takes a shred off the schedule or off the event that blocks it. False when it is in neither place.
    bool remove(Murvo_VM_Shred& shred);

    Murvo_VM_Shred* lookup(uint32_t id) const;
    uint32_t highest() const { return shreds.empty() ? 0 : shreds.rbegin()->first; }

    /// Joins the graph's ends to the host. Without real-time audio nothing is read.
    void connect(Frame_IO& io, const Audio_Settings& settings, Murvo_UGen& dac, Murvo_UGen& adc,
                 Murvo_UGen& bunghole);
    /// Limits a run of samples to `frames`, when that is above 1.
    void set_adaptive(size_t frames) { max_block_size = frames > 1 ? std::min(frames, kMaxRun) : kMaxRun; }
    /// How many samples can be computed, at most `frames`, before a shred must run.
    size_t samps_until_next(size_t frames) const;
    /// Moves time on by one sample.
    void advance();
    /// The same for a stereo host, leaving out the gain of `adc` itself. Its own output is the raw mean.
    void advance2();
    /// Moves time on by at most `max_block_size` samples, with the same result as so many single steps.
    void advance_v(size_t frames);

    void status(Murvo_VM_Status& record) const;
    /// Prints the status on standard output.
    void status() const;

    double now_system = 0;  ///< in samples since the start
    size_t max_block_size = kMaxRun;
    Murvo_VM_Shred* current_shred = nullptr;
    std::map<uint32_t, Murvo_VM_Shred*> shreds;  ///< every live shred, by id

private:
    struct Entry {
        double time;
        uint64_t arrival;
        Murvo_VM_Shred* shred;

        bool live() const { return shred->arrival == arrival; }
        /// The later entry has the lower priority. No branch is taken, since none could be predicted.
        bool operator<(const Entry& other) const {
            return (time > other.time) | ((time == other.time) & (arrival > other.arrival));
        }
    };

    Entry pop();
    void drop_cancelled();
    void read_input(size_t frames);
    void compute_frame();

    std::vector<Entry> heap_;  ///< a binary heap with the earliest on top
    size_t cancelled_ = 0;
    uint64_t arrivals_ = 0;

    Frame_IO* io_ = nullptr;
    Audio_Settings settings_;
    Murvo_UGen *dac_ = nullptr, *adc_ = nullptr;
    UGen_Graph graph_;
    std::vector<float> interleaved_;
};

}  // namespace murvo
