// The worker that does a file's asynchronous writes, in the order in which shreds asked for them.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <string>

#include "base/util_thread.h"
#include "vm/murvo_event.h"

namespace murvo {

/// Its operations belong to the audio thread. The worker starts with the first request.
class File_Writer {
public:
    /// `write` runs on the worker.
    explicit File_Writer(std::function<void(std::string_view)> write) : write_(std::move(write)) {}
    ~File_Writer() { stop(); }

    /// Blocks the shred until its bytes have been written. False, with the shred running on, when there is
    /// no thread to be had.
    bool submit(std::string bytes, Murvo_VM_Shred& shred);
    /// Waits for what has been submitted. Until the next request the file is then the caller's alone.
    void settle();
    /// Settles, and ends the worker.
    void stop();

private:
    struct Request {
        std::string bytes;
        /// Each request has its own, so that no other shred wakes.
        Ref<Murvo_Event> written;
    };

    void work(const std::stop_token& stop);
    void drop_finished();

    std::function<void(std::string_view)> write_;
    /// Never held during a write.
    std::mutex mutex_;
    std::condition_variable_any changed_;
    /// The first `finished_` are done with. The worker leaves them, as only the audio thread may count.
    std::deque<Request> requests_;
    size_t finished_ = 0;
    XThread m_thread;
};

}  // namespace murvo
