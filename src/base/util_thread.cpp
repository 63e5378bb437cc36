#include "base/util_thread.h"

#include <malloc.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <limits>
#include <utility>

#include "base/murvo_errmsg.h"

namespace murvo {

/// What a caller and the runner's thread share while the thread does the caller's work. The one that is not
/// acting waits.
struct DeepStack::Job {
    Job(const Work& work, std::mutex& mutex, std::condition_variable& changed)
        : work(work), place(EM_save_place()), mutex(mutex), changed(changed) {
        fegetenv(&floating_point);
    }

    const Work& work;
    EM_Place place;
    /// The caller's rounding and its treatment of tiny numbers, which literals and folded constants follow.
    fenv_t floating_point{};
    std::mutex& mutex;
    std::condition_variable& changed;
    /// A step that the work hands to the waiting caller, until it is done.
    const std::function<bool()>* step = nullptr;
    bool answer = false;
    std::exception_ptr failure;
    bool out_of_stack = false;
    bool done = false;
};

namespace {

/// The job that the runner's thread is doing.
thread_local DeepStack::Job* t_job = nullptr;

size_t page_bytes() {
    static const size_t bytes = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return bytes;
}

/// Sets the floor of the calling thread's recursive work for as long as it lives.
class StackFloor {
public:
    explicit StackFloor(const char* floor) : outer_(std::exchange(t_stack_floor, floor)) {}
    StackFloor(const StackFloor&) = delete;
    ~StackFloor() { t_stack_floor = outer_; }

private:
    const char* outer_;
};

/// What work may call between two levels of its own, and the unwinding of a cut, take below its floor.
constexpr size_t kBelowFloorBytes = 64 << 10;

/// The floor of the calling thread, a thread of the runner's own, whose stack the system knows exactly.
const char* own_stack_floor() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return nullptr;
    void* lowest = nullptr;
    size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &lowest, &size) == 0;
    pthread_attr_destroy(&attributes);
    return known ? static_cast<const char*>(lowest) + kBelowFloorBytes : nullptr;
}

/// Whether the calling thread, new and before it touches any of the engine's thread-local data, has a memory
/// pool that is its own or shared. The C library makes one at a thread's first allocation, and where the
/// address space has no room for its reserve (64 MB), it maps every allocation on its own. The engine's
/// thread-local data (1.3 KB) and the C library's record of each of its destructors are allocated where the
/// thread first touches them, and the process ends when they cannot be: without a pool, every one of them and
/// every allocation of a compile would take an address space that a host short of it does not have.
bool has_memory_pool() {
    void* first = std::malloc(1);
    if (!first) return false;
    const bool mapped_alone = malloc_usable_size(first) >= page_bytes() / 2;
    std::free(first);
    return !mapped_alone;
}

/// Does the work of one job, on the runner's thread.
void do_job(DeepStack::Job& job) {
    t_job = &job;
    EM_restore_place(std::move(job.place));
    fesetenv(&job.floating_point);
    bool out_of_stack = false;
    try {
        job.work();
    } catch (const OutOfStack&) {
        out_of_stack = true;
    }
    fesetenv(FE_DFL_ENV);
    t_job = nullptr;
    const std::scoped_lock lock(job.mutex);
    job.place = EM_save_place();
    // The place is the caller's; this thread keeps nothing of it until the next job.
    EM_restore_place({});
    job.out_of_stack = out_of_stack;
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
    /// Its id for the system, which sets its nice value by that; -1 when it could not be made ready.
    pid_t id = 0;
    /// A process made by `fork` has a copy of this, but not the thread.
    pid_t process = getpid();
    std::mutex mutex;
    std::condition_variable changed;
    Job* job = nullptr;
    bool stopping = false;
    /// What the thread was last given of a caller's; none at first, so the first caller's is set.
    int policy = -1;
    int priority = 0;
    int nice = std::numeric_limits<int>::min();
    cpu_set_t processors{};
};

DeepStack::DeepStack(size_t share_bytes, size_t thread_bytes)
    : share_bytes_(share_bytes), thread_bytes_(thread_bytes) {}

DeepStack::~DeepStack() {
    stop();
}

std::error_code DeepStack::run(const Work& work) {
    const CancelHold hold;
    try {
        // The share is counted from this frame, the same for every caller.
        const StackFloor floor(static_cast<const char*>(__builtin_frame_address(0)) - share_bytes_);
        HeldOutput output;
        work();
        output.show();
        return {};
    } catch (const OutOfStack&) {
    }
    const std::error_code refused = run_on_own_thread(work);
    // A release asked for while this caller held the turn was left to it.
    if (release_asked_) release();
    return refused;
}

std::error_code DeepStack::run_on_own_thread(const Work& work) {
    const std::scoped_lock turn(turn_);
    if (const std::error_code refused = start()) return refused;
    if (!follow_caller()) {
        // A new thread takes its creator's nice value.
        stop();
        if (const std::error_code refused = start()) return refused;
        follow_caller();
    }
    Job job(work, worker_->mutex, worker_->changed);
    {
        const std::scoped_lock lock(worker_->mutex);
        worker_->job = &job;
        worker_->changed.notify_all();
    }
    wait_for(job);
    EM_restore_place(std::move(job.place));
    return job.out_of_stack ? std::make_error_code(std::errc::value_too_large) : std::error_code{};
}

void DeepStack::release() {
    release_asked_ = true;
    const std::unique_lock turn(turn_, std::try_to_lock);
    // Whoever holds the turn ends the thread once the work is done.
    if (!turn) return;
    release_asked_ = false;
    stop();
}

/// Makes the thread, if this process has none yet. It is made at ordinary priority, whoever asks first, and
/// with every signal blocked, so that none of a host's handlers ever runs there.
std::error_code DeepStack::start() {
    if (worker_ && worker_->process == getpid()) return {};
    // A copy that `fork` made may be in any state, so it is left alone.
    if (worker_) (void)worker_.release();
    auto worker = std::make_unique<Worker>();
    pthread_attr_t attributes;
    if (const int failed = pthread_attr_init(&attributes)) return {failed, std::generic_category()};
    sched_param ordinary{};
    sigset_t signals;
    sigfillset(&signals);
    // The first call that fails tells why.
    int failed = 0;
    const auto succeeds = [&](int result) { return (failed = result) == 0; };
    (void)(succeeds(pthread_attr_setstacksize(&attributes, thread_bytes_)) &&
           succeeds(pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED)) &&
           succeeds(pthread_attr_setschedpolicy(&attributes, SCHED_OTHER)) &&
           succeeds(pthread_attr_setschedparam(&attributes, &ordinary)) &&
           succeeds(pthread_attr_setsigmask_np(&attributes, &signals)) &&
           succeeds(pthread_create(&worker->thread, &attributes, serve, worker.get())));
    pthread_attr_destroy(&attributes);
    if (failed) return {failed, std::generic_category()};
    std::unique_lock lock(worker->mutex);
    worker->changed.wait(lock, [&] { return worker->id != 0; });
    lock.unlock();
    if (worker->id < 0) {
        pthread_join(worker->thread, nullptr);
        return std::make_error_code(std::errc::not_enough_memory);
    }
    worker_ = std::move(worker);
    return {};
}

/// Ends the thread and waits until it has.
void DeepStack::stop() {
    if (!worker_) return;
    if (worker_->process != getpid()) {
        (void)worker_.release();
        return;
    }
    {
        const std::scoped_lock lock(worker_->mutex);
        worker_->stopping = true;
        worker_->changed.notify_all();
    }
    pthread_join(worker_->thread, nullptr);
    worker_.reset();
}

/// Gives the thread the caller's scheduling, nice value and processors, so that an audio thread that waits
/// for its work is not held up by lesser threads, other callers' work does not run at audio priority, and
/// work runs only where its caller may. Where the system refuses, the thread keeps what it has. False when
/// it keeps a nice value that the caller does not have: a thread is made less nice only with the right to.
bool DeepStack::follow_caller() {
    Worker& worker = *worker_;
    int policy = SCHED_OTHER;
    sched_param caller{};
    if (pthread_getschedparam(pthread_self(), &policy, &caller) == 0 &&
        (policy != worker.policy || caller.sched_priority != worker.priority) &&
        pthread_setschedparam(worker.thread, policy, &caller) == 0) {
        worker.policy = policy;
        worker.priority = caller.sched_priority;
    }
    // For a thread, as for the main thread, the calling one is named by 0.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    const bool nice_known = errno == 0;
    if (nice_known && nice != worker.nice && setpriority(PRIO_PROCESS, worker.id, nice) == 0)
        worker.nice = nice;
    cpu_set_t processors;
    if (sched_getaffinity(0, sizeof(processors), &processors) == 0 &&
        !CPU_EQUAL(&processors, &worker.processors) &&
        pthread_setaffinity_np(worker.thread, sizeof(processors), &processors) == 0) {
        worker.processors = processors;
    }
    return !nice_known || worker.nice == nice;
}

void* DeepStack::serve(void* data) {
    auto& worker = *static_cast<Worker*>(data);
    // The creator's floating-point environment is its own.
    fesetenv(FE_DFL_ENV);
    const bool ready = has_memory_pool();
    // Only then is the engine's thread-local data touched, which takes the rest.
    if (ready) EM_restore_place({});
    std::unique_lock lock(worker.mutex);
    worker.id = ready ? gettid() : -1;
    worker.changed.notify_all();
    if (!ready) return nullptr;
    const StackFloor floor(own_stack_floor());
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
