#include "vm/file_writer.h"

#include <pthread.h>

#include "frontend/murvo_type.h"
#include "vm/factory.h"

namespace murvo {

bool File_Writer::submit(std::string bytes, Murvo_VM_Shred& shred) {
    const auto start = [this] { return m_thread.start([this](const std::stop_token& stop) { work(stop); }); };
    if (!m_thread.started() && !start() && !start()) return false;

    const Ref<Murvo_Event> written = make_ref<Murvo_Event>();
    initialize_object(*written, t_event);
    // The shred waits before the worker knows of the request, so its wake-up cannot come too early.
    written->wait(shred);

    const std::scoped_lock lock(mutex_);
    drop_finished();
    requests_.push_back({std::move(bytes), written});
    changed_.notify_all();
    return true;
}

void File_Writer::settle() {
    if (requests_.empty()) return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return finished_ == requests_.size(); });
    drop_finished();
}

void File_Writer::stop() {
    settle();
    m_thread.wait();
}

void File_Writer::drop_finished() {
    for (; finished_ > 0; --finished_) requests_.pop_front();
}

void File_Writer::work(const std::stop_token& stop) {
    // A thread inherits its maker's real-time priority, and waiting for a disk deserves none.
    const sched_param ordinary{};
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &ordinary);

    std::unique_lock lock(mutex_);
    while (changed_.wait(lock, stop, [this] { return finished_ < requests_.size(); })) {
        const Request& request = requests_[finished_];
        lock.unlock();
        write_(request.bytes);
        lock.lock();
        request.written->queue_broadcast();
        ++finished_;
        changed_.notify_all();
    }
}

}  // namespace murvo
