// Plays a sound file or a built-in table once, at any rate.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "toolkit/files/wave_table.h"
#include "toolkit/zil.h"

namespace murvo::zil {

class FileFrames;

class WvIn {
public:
    WvIn();
    explicit WvIn(const std::string& path, bool raw = false, bool doNormalize = true, bool generate = true);
    WvIn(WvIn&&) noexcept;
    WvIn& operator=(WvIn&&) noexcept;
    virtual ~WvIn();

    /// Loads a file, or with `generate` the table that a "special:" path names, and plays it from the start
    /// at its own rate. `raw` ignores any header. Without `doNormalize` samples keep their stored values.
    ///
    /// A failure throws `ZilError` and leaves the reader finished, with the data that it had.
    void openFile(std::string path, bool raw = false, bool doNormalize = true, bool generate = true);
    void closeFile();

    /// The next frame, as the mean of its channels. A finished reader holds its last one.
    ///
    /// A tick never throws. When a chunk cannot be read, the reader says so once and unloads the file.
    virtual double tick() {
        if (finished_) return lastOutput_;
        produceFrame(position_, interpolating_);
        moveTo(position_ + step_);
        return lastOutput_;
    }

    std::span<const double> tickFrame();
    /// Stores `count` frames, channels interleaved.
    double* tickFrame(double* frames, unsigned count);

    /// Frames for each tick. A negative rate at the very start plays backwards from the end.
    void setRate(double rate) {
        step_ = rate;
        if (!(rate >= 0) && position_ == 0) moveTo(fileFrames_ + rate);
        interpolating_ = rate != std::trunc(rate);
    }
    void setInterpolate(bool interpolate) { interpolating_ = interpolate; }
    virtual void addTime(double frames);
    /// Rewinds.
    void reset();
    /// Scales the output so that the largest sample comes out as `peak`.
    void normalize(double peak = 1.0);

    /// The path of the last open, whether it succeeded or not.
    const std::string& getPath() const { return pathString_; }
    unsigned long getSize() const { return static_cast<unsigned long>(fileFrames_); }
    unsigned getChannels() const { return lastFrame().size(); }
    double getFileRate() const { return fileRate_; }
    double getRate() const { return step_; }
    bool isLoaded() const { return fileFrames_ > 0; }
    bool isFinished() const { return finished_; }
    double lastOut() const { return lastOutput_; }
    std::span<const double> lastFrame() const;

protected:
    /// Whether the end of the data leads back to its start.
    virtual bool loops() const { return false; }

    /// Computes the output at `time`, which lies in [0, `fileFrames_`).
    void produceFrame(double time, bool interpolate) {
        const long index = static_cast<long>(time);
        const double fraction = interpolate ? time - index : 0.0;
        if (!tableSamples_) [[unlikely]] {
            return produceFileFrame(index, fraction);
        }
        const double* at = tableSamples_ + index;
        lastOutput_ = gain_ * (at[0] + fraction * (at[1] - at[0]));
    }

    double fileFrames_ = 0.0;
    double position_ = 0.0;  ///< frames; inside the data unless finished or looping
    double step_ = 0.0;      ///< frames per tick

private:
    void moveTo(double position) {
        position_ = position;
        if (!(position >= 0 && position < fileFrames_)) finished_ = true;
    }

    void loadTable();
    void loadFile(bool raw);
    void produceFileFrame(long index, double fraction);

    // At most one of table and file is loaded.
    const double* tableSamples_ = nullptr;
    double gain_ = 1.0;
    double lastOutput_ = 0.0;
    bool finished_ = true;
    bool interpolating_ = false;
    const WaveTable* table_ = nullptr;
    std::unique_ptr<FileFrames> file_;
    std::vector<double> lastFrameData_;  ///< of a file; a table has only `lastOutput_`
    double fileRate_ = 0.0;
    std::string pathString_;
};

}  // namespace murvo::zil
