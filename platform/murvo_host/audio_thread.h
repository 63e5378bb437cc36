// The host's audio thread, in its two forms: a rendering into a file, and a sound device's callback.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/max/box.h"
#include "platform/murvo_host/options.h"
#include "platform/murvo_host/sound_files.h"

namespace murvo::max {

/// Faults are thrown as a `Failure`, on the main thread. Destroying it stops it.
class AudioThread {
public:
    virtual ~AudioThread() = default;

    virtual int rate() const = 0;
    virtual void start(Box& box) = 0;
    /// Whether all the frames asked for have been computed.
    virtual bool finished() = 0;
};

/// `input` may be null; otherwise it must outlive the thread.
std::unique_ptr<AudioThread> make_rendering(const Options& options, InputFile* input);
std::unique_ptr<AudioThread> open_sound_device(const Options& options, InputFile* input);

}  // namespace murvo::max
