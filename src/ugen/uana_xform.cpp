/*
 * Exposes the transforms and the window functions to scripts. Results leave a transform by two
 * paths: `tock` runs it and writes the outcome to the unit's blob, while the script methods
 * transform an array given by the caller and copy the result out in a separate call. Both paths
 * work on the same analyzer object, so the frame a script reads is the one left by whichever ran
 * last. The window functions stand apart from this and share one global table, which has to be
 * created before the first of them is called.
 */
#include "ugen/uana_xform.h"

#include "base/murvo_errmsg.h"
#include "compiler/binding.h"
#include "ugen/analysis/blobs.h"
#include "ugen/analysis/transforms.h"
#include "ugen/util_xforms.h"
#include "vm/murvo_shred.h"

namespace murvo {
namespace {

// The array is resized before the loop writes by index, so the caller may pass one of any length
// and gets back exactly one complex number per bin.
void copy_spectrum(Murvo_Array16& array, const FFT_object& fft) {
    array.set_size(static_cast<int>(fft.bins()));
    for (size_t k = 0; k < fft.bins(); ++k) array.m_vector[k] = fft.bin(k);
}

// The analyzers. Each names the class that its complaint about a size is signed with, which is not always
// its own.

struct FFT : FFT_object {
    static constexpr const char* kSizeErrorFrom = "IFFT";

    // The incoming blobs are not read: `transform()` takes no argument and works from what the
    // object already holds.
    void tock(Murvo_UAna&, Murvo_UAnaBlobProxy& blob) {
        transform();
        // The complex and the real array are tested separately, so a blob that lacks one of them
        // still receives the other.
        if (Murvo_Array16* spectrum = blob.cvals()) copy_spectrum(*spectrum, *this);
        if (Murvo_Array8* magnitudes = blob.fvals()) {
            magnitudes->set_size(static_cast<int>(bins()));
            for (size_t k = 0; k < bins(); ++k) {
                const Complex z = bin(k);
                // The magnitude of the bin: 3 + 4i gives the square root of 9 + 16, which is 5.
                magnitudes->m_vector[k] = std::sqrt(z.re * z.re + z.im * z.im);
            }
        }
    }
};

struct IFFT : IFFT_object {
    static constexpr const char* kSizeErrorFrom = "IFFT";

    // Only input 0 is used. Without one, `rest()` takes the place of the transform, and the frame
    // is published in both cases, so the blob is written on every tock.
    void tock(Murvo_UAna& unit, Murvo_UAnaBlobProxy& blob) {
        const Murvo_UAnaBlobProxy* input = unit.getIncomingBlob(0);
        input ? transform(elements_of(input->cvals())) : rest();
        set_values(blob, frame());
    }
};

/// An analyzer whose result is its frame.
template <class Analyzer>
struct ToValues : Analyzer {
    // `this->` is needed because the base is a template parameter: without it the compiler would
    // not look for `transform` and `frame` there.
    void tock(Murvo_UAna&, Murvo_UAnaBlobProxy& blob) {
        this->transform();
        set_values(blob, this->frame());
    }
};

/// Its inverse.
template <class Synthesizer>
struct FromValues : Synthesizer {
    // The same choice as in `IFFT::tock`, but the input is the real values of a blob instead of
    // its complex ones. `input` may be empty, so it is dereferenced only after the test.
    void tock(Murvo_UAna& unit, Murvo_UAnaBlobProxy& blob) {
        const auto input = incoming_values(unit);
        input ? this->transform(*input) : this->rest();
        set_values(blob, this->frame());
    }
};

struct Flip : ToValues<Flip_object> {
    static constexpr const char* kSizeErrorFrom = "IFFT";
};

struct UnFlip : FromValues<UnFlip_object> {
    static constexpr const char* kSizeErrorFrom = "UnFlip";
};

struct DCT : ToValues<DCT_object> {
    static constexpr const char* kSizeErrorFrom = "IDCT";
};

struct IDCT : FromValues<IDCT_object> {
    static constexpr const char* kSizeErrorFrom = "IDCT";
};

// Their methods.

template <class Transform, class Array>
void transform_array(Transform& transform, Array* from, Caller caller) {
    // A null array prints a message and ends the calling shred, and the transform keeps its
    // previous state. The element type of `Array` picks the overload of `transform`, real or
    // complex.
    if (from) return transform.transform(from->m_vector);
    print_err("[murvo](%s): NullPointerException (argument is NULL)\n", transform.name());
    caller.shred.end();
}

// Null is accepted and passed on as an empty span. The argument itself is the result, so a script
// can set a window and keep the array in one expression.
Murvo_Array8* set_window(Framing& transform, Murvo_Array8* window) {
    transform.window(window ? std::span<const double>(window->m_vector) : std::span<const double>());
    return window;
}

/// The cosine transforms answer with null.
void set_window_quietly(Framing& transform, Murvo_Array8* window) {
    set_window(transform, window);
}

// A size of 0 or less ends the shred before `resize` is reached, so the old size stays. Otherwise
// the answer is read back from the transform, which tells the script the size in force and not
// merely the one it asked for.
template <class Transform>
size_t set_size(Transform& transform, int size, Caller caller) {
    if (size <= 0) {
        print_err("[murvo](%s): InvalidTransformSizeException (%d)\n", Transform::kSizeErrorFrom, size);
        caller.shred.end();
        return 0;
    }
    transform.resize(size);
    return transform.size();
}

// Rows that all six transforms have in common, passed to `with` in the middle of a chain. The two
// rows named `size` are told apart by their argument.
template <class Transform>
void size_rows(Binding<Transform>& binding) {
    binding.template method<&Framing::windowSize>("int windowSize()")
        .template method<&set_size<Transform>>("int size(int size)")
        .template method<&Framing::size>("int size()");
}

/// Whether there is a result and an array to take it. Without a result the array is zeroed.
bool can_copy(const Framing& transform, Murvo_Array* to, const char* method) {
    // A null array is milder here than in `transform_array`: it logs a warning and the shred runs
    // on.
    if (!to) {
        EM_log(LOG_WARNING, "(via %s): null array passed to %s(...)", transform.name(), method);
        return false;
    }
    if (transform.size() == 0) to->clear();
    return transform.size() > 0;
}

// `FFT` has its own copier because its result is complex bins, while the others hand over a frame
// of real numbers.
void get_bins(FFT& fft, Murvo_Array16* to) {
    if (can_copy(fft, to, "spectrum")) copy_spectrum(*to, fft);
}

void get_spectrum(FrameAnalyzer& analyzer, Murvo_Array8* to) {
    if (can_copy(analyzer, to, "spectrum")) copy_into(*to, analyzer.frame());
}

void get_samples(FrameSynthesizer& synthesizer, Murvo_Array8* to) {
    if (can_copy(synthesizer, to, "samples")) copy_into(*to, synthesizer.frame());
}

// Windowing.

/// Every window function refills and returns one array, so that a script can call them for each frame.
struct WindowTable : Murvo_VM_Object {
    Ref<Murvo_Array8> array = make_array<Murvo_Array8>(8, t_float);
    // The shape functions write floats but a script array holds doubles, so a window is computed
    // here first and then copied over.
    std::vector<float> scratch;
};

/// Owned by the context of the modules, since its array must not outlive the types.
WindowTable* g_window_table = nullptr;

// Has the signature of the other shapes so that it can be a template argument of `make_window`.
// Ones leave a frame unscaled.
void rectangle(float* window, size_t length) {
    std::fill_n(window, length, 1.0f);
}

// A size of 0 or less returns null and lets the shred go on, whereas a failed allocation ends it.
// As the array is shared, a script that keeps the result of `hann(8)` and then calls `hamming(8)`
// finds the Hamming window in both variables.
template <void (*shape)(float*, size_t)>
Murvo_Array8* make_window(int size, Caller caller) {
    if (size <= 0) {
        EM_log(LOG_WARNING, "(via Windowing): negative window size...");
        return nullptr;
    }
    const Ref<Murvo_Array8>& array = g_window_table->array;
    std::vector<float>& scratch = g_window_table->scratch;
    if (!allocate_samples(scratch, size)) {
        print_err("[murvo](Windowing): OutOfMemoryException (allocating FLOAT[%d])\n", size);
        caller.shred.end();
        return nullptr;
    }
    shape(scratch.data(), scratch.size());
    copy_into(*array, scratch);
    return array.get();
}

bool declare_windowing(Murvo_DL_Query* query) {
    // This must run before any window function, since `make_window` follows the pointer without a
    // test. The context's list holds the table, and the global only points at it.
    Murvo_Env::instance()->context->emitted.emplace_back(g_window_table = new WindowTable);
    return declare_library(query, "Windowing")
        .function<&make_window<rectangle>>("float[] rectangle(int size)")
        .function<&make_window<bartlett>>("float[] triangle(int size)")
        .function<&make_window<hanning>>("float[] hann(int size)")
        .function<&make_window<hamming>>("float[] hamming(int size)")
        .function<&make_window<blackman>>("float[] blackmanHarris(int size)")
        .end();
}

// `&&` stops at the first class that fails, so `IFFT` is not declared if `FFT` was refused.
bool declare_fourier(Murvo_Env& env) {
    return declare_uana<FFT>(env, "FFT")
               .method<&transform_array<FFT, Murvo_Array8>>("void transform(float[] from)")
               .method<&set_window>("float[] window(float[] win)")
               .with(size_rows<FFT>)
               .method<&get_bins>("void spectrum(complex[] buffer)")
               .end() &&
           declare_uana<IFFT>(env, "IFFT")
               .method<&transform_array<IFFT, Murvo_Array16>>("void transform(complex[] from)")
               .method<&set_window>("float[] window(float[] win)")
               .with(size_rows<IFFT>)
               .method<&get_samples>("void samples(float[] buffer)")
               .end();
}

// Scripts know `UnFlip` as `pilF`. It takes real numbers in and gives real numbers out, unlike
// `IFFT`, which takes complex ones.
bool declare_identity(Murvo_Env& env) {
    return declare_uana<Flip>(env, "Flip")
               .method<&transform_array<Flip, Murvo_Array8>>("void transform(float[] from)")
               .method<&set_window>("float[] window(float[] win)")
               .with(size_rows<Flip>)
               .method<&get_spectrum>("void output(float[] buffer)")
               .end() &&
           declare_uana<UnFlip>(env, "pilF")
               .method<&transform_array<UnFlip, Murvo_Array8>>("void transform(float[] from)")
               .method<&set_window>("float[] window(float[] win)")
               .with(size_rows<UnFlip>)
               .method<&get_samples>("void output(float[] buffer)")
               .end();
}

// The script method of `IDCT` takes a complex array, while its `tock` reads the real values of the
// incoming blob.
bool declare_cosine(Murvo_Env& env) {
    return declare_uana<DCT>(env, "DCT")
               .method<&transform_array<DCT, Murvo_Array8>>("void transform(float[] from)")
               .method<&set_window_quietly>("float[] window(float[] win)")
               .with(size_rows<DCT>)
               .method<&get_spectrum>("void spectrum(float[] buffer)")
               .end() &&
           declare_uana<IDCT>(env, "IDCT")
               .method<&transform_array<IDCT, Murvo_Array16>>("void transform(complex[] from)")
               .method<&set_window_quietly>("float[] window(float[] win)")
               .with(size_rows<IDCT>)
               .method<&get_samples>("void samples(float[] buffer)")
               .end();
}

}  // namespace

// The order decides what exists after a failure: if the Fourier pair is refused, the window table
// is not created and nothing later is declared.
bool xform_query(Murvo_DL_Query* query) {
    Murvo_Env& env = *Murvo_Env::instance();
    return declare_fourier(env) && declare_windowing(query) && declare_identity(env) && declare_cosine(env);
}

}  // namespace murvo
