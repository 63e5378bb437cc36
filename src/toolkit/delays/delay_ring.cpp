/*
 * Builds, taps, measures and silences the ring that the delay lines share. Construction and later
 * rebuilding both go through resize, which puts both indices at 0, so the derived class must set
 * its delay afterwards to place the read index. The ring has one slot more than its longest delay,
 * because a tick writes before it reads.
 */
#include "toolkit/delays/delay_ring.h"

#include <algorithm>
#include <new>

#include "toolkit/zil.h"

namespace murvo::zil {

DelayRing::DelayRing(const char* line, long maxDelay) {
    if (!resize(line, maxDelay)) resize(line, kDefaultMaxDelay);
}

bool DelayRing::resize(const char* line, long maxDelay) {
    if (maxDelay > kLongestMaxDelay) {
        warn("%s: a maximum delay above %ld samples is too big!", line, kLongestMaxDelay);
        return false;
    }
    try {
        inputs_ = std::vector<double>(std::max(maxDelay, 0L) + 1);
    } catch (const std::bad_alloc&) {
        // With no old ring to keep and a request no larger than the default, there is nothing
        // smaller to fall back on, so the exception goes to the caller.
        if (inputs_.empty() && maxDelay <= kDefaultMaxDelay) throw;
        warn("%s: no memory for a maximum delay of %ld samples!", line, maxDelay);
        return false;
    }
    length_ = std::ssize(inputs_);
    writeIndex_ = readIndex_ = 0;
    delay_ = lastOutput_ = 0.0;
    return true;
}

double DelayRing::contentsAt(unsigned long tapDelay) const {
    const auto shown = static_cast<uint32_t>(tapDelay);
    long tap = static_cast<int32_t>(shown);
    if (tap < 1) {
        warn("Delay: contentsAt(%u) too small!", shown);
        tap = 1;
    } else if (tap > delay_) {
        warn("Delay: contentsAt(%u) too big!", shown);
        tap = static_cast<long>(delay_);
    }
    // Adding length_ keeps the index from going negative: with 5 slots, a write index of 1 and a
    // tap of 3, it is (1 - 3 + 5) % 5 = 3.
    return inputs_[(writeIndex_ - tap + length_) % length_];
}

double DelayRing::energy() const {
    double sum = 0.0;
    for (long i = readIndex_; i != writeIndex_; i = after(i)) sum += inputs_[i] * inputs_[i];
    return sum;
}

// The indices and the delay stay as they are, so the line keeps its length.
void DelayRing::clear() {
    std::ranges::fill(inputs_, 0.0);
    lastOutput_ = 0.0;
}

}  // namespace murvo::zil
