#include "base/util_thread.h"

#include <pthread.h>

#include "base/murvo_errmsg.h"

namespace murvo {
namespace {

/// What the waiting thread and the thread of the work share. The one that is not acting waits.
struct Job {
    explicit Job(const std::function<void()>& work) : work(work), place(EM_save_place()) {}

    const std::function<void()>& work;
    EM_Place place;
    std::mutex mutex;
    std::condition_variable changed;
    /// A step that the work hands to the waiting thread, until it is done.
    const std::function<bool()>* step = nullptr;
    bool answer = false;
    bool done = false;
};

thread_local Job* t_job = nullptr;

void* run_job(void* data) {
    Job& job = *static_cast<Job*>(data);
    t_job = &job;
    EM_restore_place(std::move(job.place));
    job.work();
    const std::scoped_lock lock(job.mutex);
    job.place = EM_save_place();
    job.done = true;
    job.changed.notify_one();
    return nullptr;
}

/// Does the steps that the work hands over until the work is done.
void wait_for(Job& job) {
    std::unique_lock lock(job.mutex);
    for (;;) {
        job.changed.wait(lock, [&] { return job.done || job.step; });
        if (job.done) return;
        // The step may take a lock and keep it, so it runs with the job's own lock released.
        EM_restore_place(std::move(job.place));
        const std::function<bool()>& step = *job.step;
        lock.unlock();
        const bool answer = step();
        lock.lock();
        job.answer = answer;
        job.place = EM_save_place();
        job.step = nullptr;
        job.changed.notify_one();
    }
}

}  // namespace

bool run_on_own_stack(size_t stack_bytes, const std::function<void()>& work) {
    Job job(work);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_t thread;
    const bool started = pthread_attr_setstacksize(&attributes, stack_bytes) == 0 &&
                         pthread_create(&thread, &attributes, run_job, &job) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) return false;
    wait_for(job);
    pthread_join(thread, nullptr);
    EM_restore_place(std::move(job.place));
    return true;
}

bool on_waiting_thread(const std::function<bool()>& step) {
    if (!t_job) return step();
    Job& job = *t_job;
    std::unique_lock lock(job.mutex);
    job.place = EM_save_place();
    job.step = &step;
    job.changed.notify_one();
    job.changed.wait(lock, [&] { return !job.step; });
    EM_restore_place(std::move(job.place));
    return job.answer;
}

}  // namespace murvo
