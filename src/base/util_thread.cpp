#include "base/util_thread.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <charconv>
#include <cstdint>
#include <exception>
#include <limits>
#include <utility>

#include "base/murvo_errmsg.h"

namespace murvo {

/// What a caller and the runner's thread share while the thread does the caller's work. The one that is not
/// acting waits.
struct DeepStack::Job {
    Job(const Work& work, int levels, std::mutex& mutex, std::condition_variable& changed)
        : work(work), levels(levels), place(EM_save_place()), mutex(mutex), changed(changed) {
        fegetenv(&floating_point);
    }

    const Work& work;
    const int levels;
    EM_Place place;
    /// The caller's rounding and its treatment of tiny numbers, which literals and folded constants follow.
    fenv_t floating_point{};
    std::mutex& mutex;
    std::condition_variable& changed;
    /// A step that the work hands to the waiting caller, until it is done.
    const std::function<bool()>* step = nullptr;
    bool answer = false;
    std::exception_ptr failure;
    bool done = false;
};

int StackNeed::levels_in(size_t room) const {
    if (room < base_bytes) return -1;
    if (level_bytes == 0) return most_levels;
    return static_cast<int>(std::min<size_t>(most_levels, (room - base_bytes) / level_bytes));
}

namespace {

/// The job that the runner's thread is doing.
thread_local DeepStack::Job* t_job = nullptr;

size_t page_bytes() {
    static const size_t bytes = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return bytes;
}

/// The gap that the system keeps between a stack that grows on demand and the mapping below it: 256 pages.
size_t guard_gap() {
    return 256 * page_bytes();
}

const char* page_of(const char* address) {
    return reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(address) & ~(page_bytes() - 1));
}

bool is_mapped(const char* page) {
    unsigned char resident = 0;
    return mincore(const_cast<char*>(page), page_bytes(), &resident) == 0;
}

/// The lowest mapped page of the stack that holds `mapped`, found between `floor` and there: a stack that
/// grows on demand is one mapping, with nothing between its floor and that mapping.
const char* lowest_mapped(const char* floor, const char* mapped) {
    const char* low = page_of(floor);
    const char* high = page_of(mapped);
    while (low < high) {
        const char* middle = page_of(low + (high - low) / 2);
        if (is_mapped(middle)) {
            high = middle;
        } else {
            low = middle + page_bytes();
        }
    }
    return high;
}

/// The bytes that the process has mapped, as its address-space limit counts them; 0 when the system cannot
/// tell.
size_t mapped_bytes() {
    const int file = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (file < 0) return 0;
    char text[64] = {};
    const ssize_t length = read(file, text, sizeof(text) - 1);
    close(file);
    size_t pages = 0;
    if (length <= 0 || std::from_chars(text, text + length, pages).ec != std::errc()) return 0;
    return pages * page_bytes();
}

/// The calling thread's stack, as found once for each thread.
struct ThreadStack {
    /// The lowest address that the thread may ever use, and the end; null when the system cannot tell.
    const char* floor = nullptr;
    const char* end = nullptr;
    /// The lowest address that is mapped: the floor, except on a stack that grows on demand, as the main
    /// thread's does, where that is as far as it has grown.
    const char* mapped = nullptr;
    bool grows = false;
};

ThreadStack find_stack(const char* here) {
    ThreadStack stack;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return stack;
    void* lowest = nullptr;
    size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &lowest, &size) == 0;
    pthread_attr_destroy(&attributes);
    if (!known || here <= lowest || here > static_cast<const char*>(lowest) + size) return stack;
    stack.floor = static_cast<const char*>(lowest);
    stack.end = stack.floor + size;
    stack.grows = !is_mapped(page_of(stack.floor));
    if (!stack.grows) {
        stack.mapped = stack.floor;
        return stack;
    }
    // The C library reports as much as the stack limit allows, but never past the mapping below; when it
    // stopped there, the system's gap above that mapping cannot be had.
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || size < limit.rlim_cur) {
        stack.floor = std::min(stack.floor + guard_gap(), here);
    }
    stack.mapped = lowest_mapped(stack.floor, here);
    return stack;
}

ThreadStack& this_stack(const char* here) {
    thread_local ThreadStack stack = find_stack(here);
    return stack;
}

/// Bytes of mapped stack below `here`, a frame of the calling thread: 0 when the frame lies outside the
/// thread's own stack, as on a fiber or a signal stack, or when the system cannot tell.
size_t stack_room(const char* here) {
    const ThreadStack& stack = this_stack(here);
    return stack.mapped && here > stack.mapped && here <= stack.end ? static_cast<size_t>(here - stack.mapped)
                                                                    : 0;
}

/// Lets a stack that grows on demand grow to hold `wanted` bytes below `here`, a frame of the calling thread,
/// as far as its limits let it, and tells the room below the frame then. The stack grows at once, so that
/// what the limits allowed is the caller's. Other stacks have what they have.
size_t grow_stack(const char* here, size_t wanted) {
    ThreadStack& stack = this_stack(here);
    if (!stack.grows || here <= stack.floor || here > stack.end) return stack_room(here);
    const char* lowest = stack.floor;
    // The limits are asked each time, as a host may change them.
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) == 0 &&
        limit.rlim_cur < static_cast<rlim_t>(stack.end - stack.floor)) {
        lowest = stack.end - limit.rlim_cur;
    }
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        stack.mapped = lowest_mapped(stack.floor, std::min(stack.mapped, page_of(here)));
        const size_t mapped = mapped_bytes();
        const size_t headroom = mapped && mapped < limit.rlim_cur ? limit.rlim_cur - mapped : 0;
        lowest = std::max(lowest, stack.mapped - std::min<size_t>(headroom, stack.mapped - stack.floor));
    }
    // A limit lowered below what the thread already uses leaves it nothing more.
    if (lowest >= here) return stack_room(here);
    const size_t reach = std::min<size_t>(wanted, here - lowest);
    const char* target = page_of(here - reach);
    if (target < lowest) target += page_bytes();
    if (target < stack.mapped) {
        // Reading a byte there is how the stack grows: the pages between are only reserved.
        (void)*static_cast<const volatile char*>(target);
        stack.mapped = target;
    }
    return stack_room(here);
}

/// Does the work of one job, on the runner's thread.
void do_job(DeepStack::Job& job) {
    t_job = &job;
    EM_restore_place(std::move(job.place));
    fesetenv(&job.floating_point);
    job.work(job.levels);
    fesetenv(FE_DFL_ENV);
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
    /// Its id for the system, which sets its nice value by that.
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

DeepStack::DeepStack(StackNeed need) : need_(need) {}

DeepStack::~DeepStack() {
    stop();
}

std::error_code DeepStack::run(const Work& work) {
    const CancelHold hold;
    // The work runs from this frame, so the room is counted from here.
    const auto* here = static_cast<const char*>(__builtin_frame_address(0));
    const int levels = need_.levels_in(stack_room(here));
    if (levels >= 0 && work(levels)) return {};
    if (levels < need_.most_levels) {
        const int grown = need_.levels_in(grow_stack(here, need_.bytes(need_.most_levels)));
        if (grown > levels && work(grown)) return {};
    }
    const std::error_code refused = run_on_own_thread(work);
    // A release asked for while this caller held the turn was left to it.
    if (release_asked_) release();
    return refused;
}

std::error_code DeepStack::run_on_own_thread(const Work& work) {
    const std::scoped_lock turn(turn_);
    if (const std::error_code refused = start()) return refused;
    follow_caller();
    Job job(work, need_.most_levels, worker_->mutex, worker_->changed);
    {
        const std::scoped_lock lock(worker_->mutex);
        worker_->job = &job;
        worker_->changed.notify_all();
    }
    wait_for(job);
    EM_restore_place(std::move(job.place));
    return {};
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
    (void)(succeeds(pthread_attr_setstacksize(&attributes, need_.bytes(need_.most_levels))) &&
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
/// work runs only where its caller may. Where the system refuses, the thread keeps what it has: a nice value
/// is raised back only with the right to do so.
void DeepStack::follow_caller() {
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
    if (errno == 0 && nice != worker.nice && setpriority(PRIO_PROCESS, worker.id, nice) == 0)
        worker.nice = nice;
    cpu_set_t processors;
    if (sched_getaffinity(0, sizeof(processors), &processors) == 0 &&
        !CPU_EQUAL(&processors, &worker.processors) &&
        pthread_setaffinity_np(worker.thread, sizeof(processors), &processors) == 0) {
        worker.processors = processors;
    }
}

void* DeepStack::serve(void* data) {
    auto& worker = *static_cast<Worker*>(data);
    // The creator's floating-point environment is its own.
    fesetenv(FE_DFL_ENV);
    std::unique_lock lock(worker.mutex);
    worker.id = gettid();
    worker.changed.notify_all();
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
