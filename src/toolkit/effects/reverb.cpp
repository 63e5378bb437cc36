/*
 * Picks prime lengths for the delay lines, by trial division.
 */
#include "toolkit/effects/reverb.h"

#include "base/numeric.h"

namespace murvo::zil {

bool Reverb::isPrime(int number) {
    if (number % 2 == 0) return number == 2;
    for (int divisor = 3; divisor <= number / divisor; divisor += 2) {
        if (number % divisor == 0) return false;
    }
    return true;
}

Delay Reverb::primeDelay(int length, double baseRate) {
    // The lowest bit is set so that steps of 2 pass over even numbers alone.
    int scaled = saturate(Zil::srate / baseRate * length) | 1;
    while (!isPrime(scaled)) scaled += 2;
    return Delay(scaled, scaled);
}

}  // namespace murvo::zil
