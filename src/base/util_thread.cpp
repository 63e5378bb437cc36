#include "base/util_thread.h"

#include <sched.h>

#include <exception>
#include <utility>

#include "base/murvo_errmsg.h"

namespace murvo {

/// What a caller and the runner's thread share while the thread does the caller's work. The one that is not
/// acting waits.
struct DeepStack::Job {
    Job(const std::function<void()>& work, std::mutex& mutex, std::condition_variable& changed)
        : work(work), place(EM_save_place()), mutex(mutex), changed(changed) {}

    const std::function<void()>& work;
    EM_Place place;
    std::mutex& mutex;
    std::condition_variable& changed;
    /// A step that the work hands to the waiting caller, until it is done.
    const std::function<bool()>* step = nullptr;
    bool answer = false;
    std::exception_ptr failure;
    bool done = false;
};

namespace {

/// The job that the runner's thread is doing.
thread_local DeepStack::Job* t_job = nullptr;

/// The lowest address of the calling thread's stack, found once for each thread; null when the system cannot
/// tell.
const char* stack_floor() {
    thread_local const char* const floor = [] {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) != 0) return static_cast<const char*>(nullptr);
        void* lowest = nullptr;
        size_t size = 0;
        const bool known = pthread_attr_getstack(&attributes, &lowest, &size) == 0;
        pthread_attr_destroy(&attributes);
        return known ? static_cast<const char*>(lowest) : nullptr;
    }();
    return floor;
}

/// Bytes of stack below the caller's frame; 0 when the system cannot tell.
size_t stack_room() {
    const char* floor = stack_floor();
    const auto* here = static_cast<const char*>(__builtin_frame_address(0));
    return floor && here > floor ? static_cast<size_t>(here - floor) : 0;
}

/// Does the work of one job, on the runner's thread.
void do_job(DeepStack::Job& job) {
    t_job = &job;
    EM_restore_place(std::move(job.place));
    job.work();
    t_job = nullptr;
    const std::scoped_lock lock(job.mutex);
    job.place = EM_save_place();
    job.done = true;
    job.changed.notify_all();
}

/// Does the steps that the work hands over until the work is done, on the caller's thread.
void wait_for(DeepStack::Job& job) {
    std::unique_lock lock(job.mutex);
    for (;;) {
        job.changed.wait(lock, [&] { return job.done || job.step; });
        if (job.done) return;
        // The step may take a lock and keep it, so it runs with the job's own lock released.
        EM_restore_place(std::move(job.place));
        const std::function<bool()>& step = *job.step;
        lock.unlock();
        bool answer = false;
        std::exception_ptr failure;
        try {
            answer = step();
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
        lock.lock();
        job.answer = answer;
        job.failure = failure;
        job.place = EM_save_place();
        job.step = nullptr;
        job.changed.notify_all();
    }
}

}  // namespace

DeepStack::~DeepStack() {
    if (!started_) return;
    {
        const std::scoped_lock lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    pthread_join(thread_, nullptr);
}

bool DeepStack::run(const std::function<void()>& work) {
    const CancelHold hold;
    if (stack_room() >= stack_bytes_) {
        work();
        return true;
    }
    const std::scoped_lock turn(turn_);
    if (!start()) return false;
    follow_priority();
    Job job(work, mutex_, changed_);
    {
        const std::scoped_lock lock(mutex_);
        job_ = &job;
        changed_.notify_all();
    }
    wait_for(job);
    EM_restore_place(std::move(job.place));
    return true;
}

/// Makes the thread, if there is none yet. It is made at ordinary priority, whoever asks first.
bool DeepStack::start() {
    if (started_) return true;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    sched_param ordinary{};
    started_ = pthread_attr_setstacksize(&attributes, stack_bytes_) == 0 &&
               pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED) == 0 &&
               pthread_attr_setschedpolicy(&attributes, SCHED_OTHER) == 0 &&
               pthread_attr_setschedparam(&attributes, &ordinary) == 0 &&
               pthread_create(&thread_, &attributes, serve, this) == 0;
    pthread_attr_destroy(&attributes);
    return started_;
}

/// Gives the thread the caller's scheduling, so that an audio thread that waits for its work is not held up
/// by lesser threads, and other callers' work does not run at audio priority. Where the system refuses, the
/// thread keeps what it has.
void DeepStack::follow_priority() {
    int policy = SCHED_OTHER;
    sched_param caller{};
    if (pthread_getschedparam(pthread_self(), &policy, &caller) != 0) return;
    if (policy == policy_ && caller.sched_priority == priority_) return;
    if (pthread_setschedparam(thread_, policy, &caller) != 0) return;
    policy_ = policy;
    priority_ = caller.sched_priority;
}

void* DeepStack::serve(void* self) {
    auto& runner = *static_cast<DeepStack*>(self);
    std::unique_lock lock(runner.mutex_);
    for (;;) {
        runner.changed_.wait(lock, [&] { return runner.stopping_ || runner.job_; });
        if (runner.stopping_) return nullptr;
        Job& job = *std::exchange(runner.job_, nullptr);
        lock.unlock();
        do_job(job);
        lock.lock();
    }
}

bool on_waiting_thread(const std::function<bool()>& step) {
    if (!t_job) return step();
    DeepStack::Job& job = *t_job;
    std::unique_lock lock(job.mutex);
    job.place = EM_save_place();
    job.step = &step;
    job.changed.notify_all();
    job.changed.wait(lock, [&] { return !job.step; });
    EM_restore_place(std::move(job.place));
    if (job.failure) std::rethrow_exception(job.failure);
    return job.answer;
}

}  // namespace murvo
