// Steps for arithmetic, comparison, logic and numeric casts.
#pragma once

#include <functional>

#include "vm/instr/step.h"

namespace murvo::instr {

/// Brings a sum of polar values back. Unlike a cast, it does not overflow on the way.
inline Polar to_polar_sum(Complex c) {
    return {std::hypot(c.re, c.im), std::atan2(c.im, c.re)};
}

// Integers wrap at 32 bits, and a shift counts only its five lowest bits.

struct Add {
    int operator()(int a, int b) const { return static_cast<int>(int64_t{a} + b); }
    double operator()(double a, double b) const { return a + b; }
    Complex operator()(Complex a, Complex b) const { return {a.re + b.re, a.im + b.im}; }
    Polar operator()(Polar a, Polar b) const { return to_polar_sum((*this)(to_complex(a), to_complex(b))); }
};

struct Minus {
    int operator()(int a, int b) const { return static_cast<int>(int64_t{a} - b); }
    double operator()(double a, double b) const { return a - b; }
    Complex operator()(Complex a, Complex b) const { return {a.re - b.re, a.im - b.im}; }
    Polar operator()(Polar a, Polar b) const { return to_polar_sum((*this)(to_complex(a), to_complex(b))); }
};

struct Times {
    int operator()(int a, int b) const { return static_cast<int>(int64_t{a} * b); }
    double operator()(double a, double b) const { return a * b; }
    Complex operator()(Complex a, Complex b) const {
        return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
    }
    Polar operator()(Polar a, Polar b) const { return {a.modulus * b.modulus, a.phase + b.phase}; }
};

struct Negate {
    int operator()(int a) const { return Minus()(0, a); }
    double operator()(double a) const { return -a; }
};

struct Divide {
    int operator()(int a, int b) const { return b == -1 ? Negate()(a) : a / b; }
    double operator()(double a, double b) const { return a / b; }
    Complex operator()(Complex a, Complex b) const {
        const double norm = b.re * b.re + b.im * b.im;
        return {(a.re * b.re + a.im * b.im) / norm, (a.im * b.re - a.re * b.im) / norm};
    }
    Polar operator()(Polar a, Polar b) const { return {a.modulus / b.modulus, a.phase - b.phase}; }
};

struct Mod {
    int operator()(int a, int b) const { return b == -1 ? 0 : a % b; }
    double operator()(double a, double b) const { return std::fmod(a, b); }
};

struct Shift_Left {
    int operator()(int a, int b) const { return a << (b & 31); }
};

struct Shift_Right {
    int operator()(int a, int b) const { return static_cast<int>(static_cast<uint32_t>(a) >> (b & 31)); }
};

struct Shift_Right_Signed {
    int operator()(int a, int b) const { return a >> (b & 31); }
};

template <class To>
struct Convert {
    To operator()(double x) const {
        if constexpr (std::is_same_v<To, int>) {
            return std::fabs(x) < 0x1p31 ? static_cast<int>(x) : INT32_MIN;
        } else {
            return To{x};
        }
    }
    Polar operator()(Complex x) const { return to_polar(x); }
    Complex operator()(Polar x) const { return to_complex(x); }
};

/// Ends the shred rather than divide an integer by zero.
template <class Operation, class T>
STEP bool refuses(Registers& r, T divisor) {
    if constexpr (std::is_same_v<T, int> &&
                  (std::is_same_v<Operation, Divide> || std::is_same_v<Operation, Mod>)) {
        if (divisor == 0) [[unlikely]] {
            save(r);
            raise(*r.shred, "DivideByZeroException:");
            return true;
        }
    }
    return false;
}

template <class T, class Operation>
STEP Flow unary(Registers& r) {
    return push(r, Operation()(pop<T>(r)));
}

/// [a][b] to a op b.
template <class T, class Operation, bool swapped = false>
STEP Flow binary(Registers& r) {
    Slot* operands = r.sp - 2 * kSlots<T>;
    T a = load<T>(operands), b = load<T>(operands + kSlots<T>);
    if (swapped) std::swap(a, b);
    if (refuses<Operation>(r, b)) return Flow::Stop;
    r.sp = operands;
    return push(r, Operation()(a, b));
}

/// [a][b] to b op a.
template <class T, class Operation>
STEP Flow reversed(Registers& r) {
    return binary<T, Operation, true>(r);
}

/// [value][address] to target op value, which is also stored in the target.
template <class T, class Operation>
STEP Flow assigning(Registers& r) {
    Slot *target = r.sp[-1].address, *operands = r.sp - 1 - kSlots<T>;
    const T value = load<T>(operands);
    if (refuses<Operation>(r, value)) return Flow::Stop;
    const T result = Operation()(load<T>(target), value);
    store(target, result);
    r.sp = operands;
    return push(r, result);
}

template <int amount, bool yields_old_value>
STEP Flow increment(Registers& r) {
    Slot* target = (--r.sp)->address;
    const int before = load<int>(target), after = Add()(before, amount);
    store(target, after);
    return push(r, yields_old_value ? before : after);
}

/// One half of a pair. With `a` set the operand is the pair's address, and `flag` then asks for an address.
template <int index>
STEP Flow component(Registers& r) {
    if (!r.ip->a) {
        r.sp -= 2;
        return push(r, r.sp[index]);
    }
    Slot* cell = (--r.sp)->address + index;
    return r.ip->flag ? push_address(r, cell) : push(r, *cell);
}

}  // namespace murvo::instr
