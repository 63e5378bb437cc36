/*
 * Keeps shreds in a heap ordered by wake time, and steps the audio graph one sample or one run at
 * a time. A shred and its heap entry hold the same nonzero `arrival` while the entry counts; zero
 * in the shred cancels it. Since `any_due` and `samps_until_next` look only at the top, taking or
 * cancelling an entry must leave a live one there, if any is left. The advancing methods need
 * `connect` first.
 */
#include "vm/shreduler.h"

#include <algorithm>
#include <functional>

#include "base/murvo_errmsg.h"
#include "vm/murvo_event.h"

namespace murvo {

bool Murvo_VM_Shreduler::shredule(Murvo_VM_Shred& shred, double wake_time) {
    if (shred.arrival != 0) {
        EM_error3("[murvo](VM): internal sanity check failed in shredule()");
        EM_error3("[murvo](VM): (shred shreduled while shreduled)");
        return false;
    }
    // A time already past becomes now, so that a late shred does not jump ahead of those waiting
    // for now. At now 100, a wake time of 99.4 becomes 100, while 99.5 stays.
    shred.wake_time = wake_time < now_system - 0.5 ? now_system : wake_time;
    // Counting starts at 1, which leaves 0 free to mean not scheduled.
    shred.arrival = ++arrivals_;
    heap_.push_back({shred.wake_time, shred.arrival, &shred});
    std::push_heap(heap_.begin(), heap_.end());
    return true;
}

Murvo_VM_Shred* Murvo_VM_Shreduler::get() {
    if (!any_due()) return nullptr;
    Murvo_VM_Shred* shred = pop().shred;
    shred->arrival = 0;
    // The entry just taken may have covered a cancelled one, which would now be on top.
    if (cancelled_ > 0) drop_cancelled();
    return shred;
}

/// The entry stays in the heap, and keeps its shred so that it can be told from a live one. Keeping track of
/// where each entry lies would instead touch a dozen shreds at every wake-up.
bool Murvo_VM_Shreduler::remove(Murvo_VM_Shred& shred) {
    if (shred.event) return shred.event->remove(shred);
    if (std::exchange(shred.arrival, 0) == 0) return false;
    // The cancelled entry still points at the shred, so it holds a reference until
    // `drop_cancelled` gives it back.
    shred.add_ref();
    ++cancelled_;
    drop_cancelled();
    return true;
}

Murvo_VM_Shreduler::Entry Murvo_VM_Shreduler::pop() {
    std::pop_heap(heap_.begin(), heap_.end());
    const Entry earliest = heap_.back();
    heap_.pop_back();
    return earliest;
}

/// Leaves a live entry on top, and no more cancelled entries than live ones.
void Murvo_VM_Shreduler::drop_cancelled() {
    const auto drop = [&](const Entry& entry) {
        entry.shred->release();
        --cancelled_;
    };
    // The heap is rebuilt once cancelled entries outnumber live ones: 3 of 5 are enough, 2 of 4
    // are not. `partition` breaks the heap order, hence `make_heap`. It must also read each
    // `arrival` before `release` may end the shred.
    if (2 * cancelled_ > heap_.size()) {
        const auto first_cancelled = std::partition(heap_.begin(), heap_.end(), std::mem_fn(&Entry::live));
        std::for_each(first_cancelled, heap_.end(), drop);
        heap_.erase(first_cancelled, heap_.end());
        std::make_heap(heap_.begin(), heap_.end());
    }
    while (!heap_.empty() && !heap_[0].live()) drop(pop());
}

Murvo_VM_Shred* Murvo_VM_Shreduler::lookup(uint32_t id) const {
    const auto found = shreds.find(id);
    return found == shreds.end() ? nullptr : found->second;
}

void Murvo_VM_Shreduler::connect(Frame_IO& io, const Audio_Settings& settings, Murvo_UGen& dac,
                                 Murvo_UGen& adc, Murvo_UGen& bunghole) {
    io_ = &io;
    settings_ = settings;
    dac_ = &dac;
    adc_ = &adc;
    // One buffer serves input and output in turn, so it has room for the longest run at the wider
    // of the two.
    interleaved_.resize(kMaxRun * std::max(settings.dac_channels, settings.adc_channels));
    std::vector<Murvo_UGen*> inputs{&adc};
    for (const Ref<Murvo_UGen>& channel : adc.m_multi_chan) inputs.push_back(channel.get());
    graph_.set_ends({&dac, &bunghole}, std::move(inputs));
}

size_t Murvo_VM_Shreduler::samps_until_next(size_t frames) const {
    if (heap_.empty()) return frames;
    // With now 0 and a wake time of 10.2, the wait is 9.7 and the answer 10, the first whole step
    // at which `any_due` holds.
    const double wait = heap_[0].time - 0.5 - now_system;
    if (wait <= 1) return 1;
    return wait < static_cast<double>(frames) ? static_cast<size_t>(std::ceil(wait)) : frames;
}

/// `adc` is not pulled: its channels take the host's samples, and it takes their mean.
void Murvo_VM_Shreduler::read_input(size_t frames) {
    const size_t width = settings_.adc_channels;
    if (!settings_.realtime || width == 0) return;
    io_->read(interleaved_.data(), frames);
    for (size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (size_t c = 0; c < width; ++c) {
            Murvo_UGen& channel = adc_->channel(c);
            channel.m_current = interleaved_[i * width + c] * channel.m_gain * adc_->m_gain;
            sum += channel.m_current_v[1 + i] = channel.m_current;
        }
        adc_->m_current_v[1 + i] = adc_->m_current = sum / static_cast<float>(width);
    }
}

void Murvo_VM_Shreduler::advance() {
    read_input(1);
    compute_frame();
}

void Murvo_VM_Shreduler::advance2() {
    float pair[2] = {};
    io_->read(pair, 1);
    for (const size_t c : {0, 1}) adc_->channel(c).m_current = pair[c] * adc_->channel(c).m_gain;
    adc_->m_current = 0.5f * (pair[0] + pair[1]);
    compute_frame();
}

void Murvo_VM_Shreduler::compute_frame() {
    now_system += 1;
    graph_.system_tick(now_system);
    for (size_t c = 0; c < settings_.dac_channels; ++c) interleaved_[c] = dac_->channel(c).m_current;
    io_->write(interleaved_.data(), 1);
}

void Murvo_VM_Shreduler::advance_v(size_t frames) {
    // The caller keeps `frames` within `kMaxRun`, the room in `interleaved_`. A single step takes
    // its output from `m_current` instead of `m_current_v`.
    if (frames == 1) return advance();
    read_input(frames);
    // The graph gets the time of the run's first sample: from 100, a run of 64 covers 101 to 164.
    graph_.system_tick_v(now_system + 1, frames);
    now_system += static_cast<double>(frames);
    const size_t width = settings_.dac_channels;
    for (size_t c = 0; c < width; ++c) {
        const float* samples = &dac_->channel(c).m_current_v[1];
        for (size_t i = 0; i < frames; ++i) interleaved_[i * width + c] = samples[i];
    }
    io_->write(interleaved_.data(), frames);
}

void Murvo_VM_Shreduler::status(Murvo_VM_Status& record) const {
    const auto seconds = static_cast<uint32_t>(saturate<uint64_t>(now_system) / settings_.srate);
    // 3725 seconds become 1 hour, 62 % 60 = 2 minutes and 5 seconds.
    record = {settings_.srate, now_system, seconds / 3600, seconds / 60 % 60, seconds % 60, {}};
    for (const auto& [id, shred] : shreds) {
        record.list.push_back({id, shred->name, shred->start, shred->event != nullptr});
    }
}

void Murvo_VM_Shreduler::status() const {
    Murvo_VM_Status record;
    status(record);
    print_out("[murvo](VM): status (now == %uh%um%us, %.1f samps) ...\n", record.t_hour, record.t_minute,
              record.t_second, record.now_system);
    for (const Murvo_VM_Shred_Status& shred : record.list) {
        print_out("    [shred id]: %u  [source]: %s  [spork time]: %.2fs ago%s\n", shred.xid,
                  mini(shred.name.c_str()), (record.now_system - shred.start) / record.srate,
                  shred.has_event ? " (blocked)" : "");
    }
}

}  // namespace murvo
