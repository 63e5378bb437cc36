/*
 * Sizes the buffers of the Fourier and cosine transforms, and runs the Fourier pair in place on
 * the frame. Allocation comes first, since compute takes its length from the size settled there.
 * The cosine pair keeps the size it is given, and succeeds only when both its tables and its frame
 * can be had.
 */
#include "ugen/analysis/transforms.h"

#include <algorithm>
#include <bit>

#include "base/murvo_errmsg.h"
#include "ugen/util_xforms.h"

namespace murvo {

namespace {

// The floor of 2 leaves at least one complex pair: 0 gives 2, and 1000 gives 1024.
size_t fourier_size(size_t size) {
    return std::bit_ceil(std::max<size_t>(size, 2));
}

}  // namespace

bool FFT_object::allocate(size_t size) {
    size = fourier_size(size);
    if (allocateFrame(size)) return true;
    print_err("[murvo]: FFT failed to allocate %zu, %zu buffers...\n", size, size / 2);
    return false;
}

// The length passed counts complex pairs, so 1024 samples pass 512.
void FFT_object::compute() {
    rfft(frame_.data(), size() / 2, true);
}

bool IFFT_object::allocate(size_t size) {
    size = fourier_size(size);
    if (allocateFrame(size)) return true;
    print_err("[murvo]: IFFT failed to allocate %zu, %zu buffers...\n", size / 2, size);
    return false;
}

void IFFT_object::compute() {
    rfft(frame_.data(), size() / 2, false);
}

bool DCT_object::allocate(size_t size) {
    if (cosine_.resize(size) && allocate_samples(frame_, size)) return true;
    print_err("[murvo]: DCT failed to allocate %zu, %zu buffers...\n", size, size / 2);
    return false;
}

bool IDCT_object::allocate(size_t size) {
    if (cosine_.resize(size) && allocate_samples(frame_, size)) return true;
    print_err("[murvo]: IDCT failed to allocate %zu, %zu, %zux%zu buffers...\n", size, size, size, size);
    return false;
}

}  // namespace murvo
