#include "platform/loader/object_file.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace murvo {

struct ObjectFileImage {
    int descriptor;
    bool linked = false;
};

struct ModuleSymbol {
    void* address;
};

struct LinkedModule {
    void* handle;
    std::map<std::string, ModuleSymbol> symbols;
};

namespace {

bool copy_file(const char* path, int destination) {
    constexpr size_t kBytesPerStep = 1 << 24;
    const int source = open(path, O_RDONLY | O_CLOEXEC);
    if (source < 0) return false;
    ssize_t copied;
    while ((copied = sendfile(destination, source, nullptr, kBytesPerStep)) > 0) continue;
    close(source);
    return copied == 0;
}

/// The path names our process by number: to a debugger, "self" would be the debugger.
std::string path_of(int descriptor) {
    std::error_code ignored;
    return std::filesystem::canonical("/proc/self/fd", ignored) / std::to_string(descriptor);
}

/// Modules are never unlinked, so their records are never destroyed.
NSModule keep(void* handle) {
    static std::mutex mutex;
    static auto& modules = *new std::map<void*, LinkedModule>;
    const std::scoped_lock lock(mutex);
    return &modules.emplace(handle, LinkedModule{handle, {}}).first->second;
}

}  // namespace

bool NSCreateObjectFileImageFromFile(const char* path, NSObjectFileImage* image) {
    *image = nullptr;
    const int descriptor = memfd_create("private-copy", MFD_CLOEXEC);
    if (descriptor < 0) return false;
    if (!copy_file(path, descriptor)) {
        close(descriptor);
        return false;
    }
    *image = new ObjectFileImage{descriptor};
    return true;
}

void NSDestroyObjectFileImage(NSObjectFileImage image) {
    // The C library knows a copy by its path. Were the number used again, it would hand out the old copy.
    if (image && !image->linked) close(image->descriptor);
    delete image;
}

NSModule NSLinkModule(NSObjectFileImage image, const char* name, unsigned options) {
    if (!image) return nullptr;
    const int binding = options & kLinkBindNow ? RTLD_NOW : RTLD_LAZY;
    const int scope = options & kLinkPrivate ? RTLD_LOCAL : RTLD_GLOBAL;
    void* handle = dlopen(path_of(image->descriptor).c_str(), binding | scope);
    if (!handle) {
        std::fprintf(stderr, "cannot link %s: %s\n", name, dlerror());
        return nullptr;
    }
    image->linked = true;
    return keep(handle);
}

NSSymbol NSLookupSymbolInModule(NSModule module, const char* name) {
    if (!module || name[0] != '_') return nullptr;
    // A symbol may exist and yet have a null address; only the error state tells the two apart.
    dlerror();
    void* address = dlsym(module->handle, name + 1);
    if (dlerror()) return nullptr;
    return &(module->symbols[name] = {address});
}

void* NSAddressOfSymbol(NSSymbol symbol) {
    return symbol ? symbol->address : nullptr;
}

NSModule link_private_copy(const char* path) {
    NSObjectFileImage image;
    if (!NSCreateObjectFileImageFromFile(path, &image)) return nullptr;
    const NSModule module = NSLinkModule(image, path, kLinkBindNow | kLinkPrivate);
    NSDestroyObjectFileImage(image);
    return module;
}

}  // namespace murvo
