// The two pipelines that every transform analyzer is built on:
//
//     FrameAnalyzer:     samples -> ring -> window -> transform -> frame
//     FrameSynthesizer:  values -> transform -> window -> frame -> ring -> samples
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "base/numeric.h"
#include "ugen/analysis/sample_rings.h"

namespace murvo {

/// A frame, its window and a transform that works on it in place. Here the transform is the identity.
class Framing {
public:
    static constexpr size_t kDefaultSize = 512;

    virtual ~Framing() = default;

    /// The name in messages.
    const char* name() const { return name_; }

    /// Clears the frame. A size that cannot be had is reported and leaves no frame, with size 0.
    bool resize(size_t size);
    size_t size() const { return frame_.size(); }

    /// Copies the window; an empty one stands for none. It may be longer than the frame, since a script
    /// sets the two in either order: only as much of it as fits is used.
    bool window(std::span<const double> shape);
    size_t windowSize() const { return window_.empty() ? size() : window_.size(); }

    /// What the last transform gave.
    std::span<const float> frame() const { return frame_; }

    bool pmsg(std::string_view) const { return true; }

protected:
    explicit Framing(const char* name) : name_(name) {}

    /// Allocates what the transform needs for about `size` samples, and reports a failure.
    virtual bool allocate(size_t size);
    virtual void compute() {}
    /// Lets the ring follow a new size or window.
    virtual void fitRing() = 0;

    /// Logs the change and allocates the frame.
    bool allocateFrame(size_t size);
    /// Whether there is a frame to work on. Reports when there is none.
    bool ready() const;
    /// Copies as many values as fit, and zeros after them.
    void load(std::span<const double> values);
    /// Applies the window and zeroes what lies beyond it.
    void shape();

    std::vector<float> frame_;

private:
    const char* name_;
    std::vector<float> window_;
};

class FrameAnalyzer : public Framing {
public:
    float tick(float in) {
        accum_.put(in);
        return 0;
    }

    /// Transforms the latest input.
    void transform();
    /// Transforms these samples instead.
    void transform(std::span<const double> samples);

protected:
    using Framing::Framing;

private:
    void fitRing() final { accum_.resize(windowSize()); }

    AccumBuffer accum_;
};

class FrameSynthesizer : public Framing {
public:
    float tick() { return deccum_.get(); }

    /// Transforms the values and plays the frame from the next sample on. The size grows to hold them all.
    void transform(std::span<const double> values);
    /// The same, taking each pair as two values.
    void transform(std::span<const Complex> pairs);
    /// Clears the frame. What is already playing goes on.
    void rest();

protected:
    using Framing::Framing;

private:
    void fitRing() final { deccum_.resize(size()); }
    bool makeRoom(size_t values);
    void play();

    DeccumBuffer deccum_;
};

}  // namespace murvo
