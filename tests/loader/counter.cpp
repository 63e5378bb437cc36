// A library with state, of the kinds that the C library is keenest to share between copies.

inline int& count() {
    static int value = 0;
    return value;
}

extern "C" [[gnu::visibility("default")]] int next() {
    return ++count();
}
