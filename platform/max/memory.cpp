// The host's plain memory and handles.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/max/max_api.h"

namespace murvo::max {

void* sysmem_newptr(size_t size) {
    if (size > std::numeric_limits<int32_t>::max()) return nullptr;
    // Asks for at least one byte, since calloc may answer 0 with null, which sysmem_newhandle
    // would take for a failure.
    return std::calloc(size ? size : 1, 1);
}

void sysmem_freeptr(void* memory) {
    std::free(memory);
}

t_handle* sysmem_newhandle(size_t size) {
    auto* bytes = static_cast<char*>(sysmem_newptr(size));
    return bytes ? new t_handle{bytes, size} : nullptr;
}

int sysmem_ptrandhand(const void* bytes, t_handle* handle, size_t size) {
    // The old block is freed only after both copies, so a failed allocation leaves the handle as
    // it was, and `bytes` may point into it.
    auto* longer = static_cast<char*>(sysmem_newptr(handle->size + size));
    if (!longer) return ENOMEM;
    std::memcpy(longer, handle->bytes, handle->size);
    std::memcpy(longer + handle->size, bytes, size);
    sysmem_freeptr(handle->bytes);
    *handle = {longer, handle->size + size};
    return 0;
}

void sysmem_freehandle(t_handle* handle) {
    sysmem_freeptr(handle->bytes);
    delete handle;
}

}  // namespace murvo::max
