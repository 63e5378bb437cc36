#include "base/util_thread.h"

#include <sched.h>
#include <unistd.h>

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
    // The place is the caller's; this thread keeps nothing of it until the next job.
    EM_restore_place({});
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

/// The runner's thread and what it shares with its callers.
struct DeepStack::Worker {
    pthread_t thread{};
    /// A process made by `fork` has a copy of this, but not the thread.
    pid_t process = getpid();
    std::mutex mutex;
    std::condition_variable changed;
    Job* job = nullptr;
    bool stopping = false;
    int policy = SCHED_OTHER;
    int priority = 0;
};

DeepStack::DeepStack(size_t stack_bytes) : stack_bytes_(stack_bytes) {}

DeepStack::~DeepStack() {
    if (!worker_ || worker_->process != getpid()) {
        // A copy that `fork` made may be in any state, so it is left alone.
        if (worker_) (void)worker_.release();
        return;
    }
    {
        const std::scoped_lock lock(worker_->mutex);
        worker_->stopping = true;
        worker_->changed.notify_all();
    }
    pthread_join(worker_->thread, nullptr);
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
    Job job(work, worker_->mutex, worker_->changed);
    {
        const std::scoped_lock lock(worker_->mutex);
        worker_->job = &job;
        worker_->changed.notify_all();
    }
    wait_for(job);
    EM_restore_place(std::move(job.place));
    return true;
}

/// Makes the thread, if this process has none yet. It is made at ordinary priority, whoever asks first.
bool DeepStack::start() {
    if (worker_ && worker_->process == getpid()) return true;
    if (worker_) (void)worker_.release();
    auto worker = std::make_unique<Worker>();
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    sched_param ordinary{};
    const bool started = pthread_attr_setstacksize(&attributes, stack_bytes_) == 0 &&
                         pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED) == 0 &&
                         pthread_attr_setschedpolicy(&attributes, SCHED_OTHER) == 0 &&
                         pthread_attr_setschedparam(&attributes, &ordinary) == 0 &&
                         pthread_create(&worker->thread, &attributes, serve, worker.get()) == 0;
    pthread_attr_destroy(&attributes);
    if (started) worker_ = std::move(worker);
    return started;
}

/// Gives the thread the caller's scheduling, so that an audio thread that waits for its work is not held up
/// by lesser threads, and other callers' work does not run at audio priority. Where the system refuses, the
/// thread keeps what it has.
void DeepStack::follow_priority() {
    int policy = SCHED_OTHER;
    sched_param caller{};
    if (pthread_getschedparam(pthread_self(), &policy, &caller) != 0) return;
    if (policy == worker_->policy && caller.sched_priority == worker_->priority) return;
    if (pthread_setschedparam(worker_->thread, policy, &caller) != 0) return;
    worker_->policy = policy;
    worker_->priority = caller.sched_priority;
}

void* DeepStack::serve(void* data) {
    auto& worker = *static_cast<Worker*>(data);
    std::unique_lock lock(worker.mutex);
    for (;;) {
        worker.changed.wait(lock, [&] { return worker.stopping || worker.job; });
        if (worker.stopping) return nullptr;
        Job& job = *std::exchange(worker.job, nullptr);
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
