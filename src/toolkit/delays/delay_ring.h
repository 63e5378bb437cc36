// The ring buffer under the three delay lines. A tick writes first and reads second, so a delay of 0
// returns the sample just written.
#pragma once

#include <cstddef>
#include <vector>

namespace murvo::zil {

class DelayRing {
public:
    /// The longest delay of a line that was given none.
    static constexpr long kDefaultMaxDelay = 4096;
    /// The longest delay of any line: 25 minutes at 44100 Hz, and half a gigabyte.
    static constexpr long kLongestMaxDelay = 1L << 26;

    double getDelay() const { return delay_; }
    long getMaxDelay() const { return length_ - 1; }
    double lastOut() const { return lastOutput_; }

    /// The sample written `tapDelay` ticks ago, from 1 (the newest) to the delay.
    double contentsAt(unsigned long tapDelay) const;
    /// The sum of the squares of the samples that are still on their way.
    double energy() const;

    void clear();

protected:
    /// Starts afresh with a silent ring for delays up to `maxDelay`. When that is more than a line can
    /// have, it says so under the name `line`, keeps the old ring and returns false.
    bool resize(const char* line, long maxDelay);
    /// The same for a constructor, which gets the default ring in that case.
    DelayRing(const char* line, long maxDelay);

    long after(long index) const { return index + 1 < length_ ? index + 1 : 0; }

    void write(double sample) {
        inputs_[writeIndex_] = sample;
        writeIndex_ = after(writeIndex_);
    }

    /// Puts the read index at `position`, at most one turn outside the ring. Returns its fractional part.
    double readFrom(double position) {
        if (position < 0) position += length_;
        const long whole = static_cast<long>(position);
        readIndex_ = whole < length_ ? whole : 0;
        return position - whole;
    }

    std::vector<double> inputs_;
    long length_ = 0;
    long writeIndex_ = 0;
    long readIndex_ = 0;
    double delay_ = 0.0;  ///< samples
    double lastOutput_ = 0.0;
};

}  // namespace murvo::zil
