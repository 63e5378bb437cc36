// The queue of calls that wait for the main thread.
#pragma once

#include <mutex>
#include <vector>

#include "platform/max/max_api.h"

namespace murvo::max {

/// Two batches take turns and keep their memory, so that the audio thread neither allocates for a call nor
/// waits while one is made.
class DeferredCalls {
public:
    /// Any thread.
    void add(t_object* object, Method handler, t_symbol* selector, Atoms atoms) {
        const std::scoped_lock lock(mutex_);
        waiting_.calls.push_back({object, handler, selector, atoms.size()});
        waiting_.atoms.insert(waiting_.atoms.end(), atoms.begin(), atoms.end());
    }

    /// Makes the calls that were waiting, in order.
    void run() {
        {
            const std::scoped_lock lock(mutex_);
            std::swap(waiting_, running_);
        }
        Atoms atoms = running_.atoms;
        for (const Call& call : running_.calls) {
            if (call.object) call.handler.call(call.object, call.selector, atoms.first(call.atom_count));
            atoms = atoms.subspan(call.atom_count);
        }
        running_.calls.clear();
        running_.atoms.clear();
    }

    void cancel(const t_object* object) {
        const std::scoped_lock lock(mutex_);
        for (Batch* batch : {&waiting_, &running_}) {
            for (Call& call : batch->calls) {
                if (call.object == object) call.object = nullptr;
            }
        }
    }

private:
    static constexpr size_t kUsualCalls = 1024, kUsualAtoms = 65536;

    struct Call {
        t_object* object;
        Method handler;
        t_symbol* selector;
        size_t atom_count;
    };

    struct Batch {
        Batch() {
            calls.reserve(kUsualCalls);
            atoms.reserve(kUsualAtoms);
        }
        std::vector<Call> calls;
        /// Those of all calls, one after the other.
        std::vector<t_atom> atoms;
    };

    std::mutex mutex_;
    Batch waiting_, running_;
};

}  // namespace murvo::max
