// Links private copies of a shared library: each copy has globals of its own.
//
// This stands in for the object-file interface of the macOS loader. A second `dlopen` of a file would share
// everything with the first, so an image is a copy of the file in memory, which the C library takes for
// a library that it has never seen.
#pragma once

#include <string>

namespace murvo {

using NSObjectFileImage = struct ObjectFileImage*;
using NSModule = struct LinkedModule*;
using NSSymbol = struct ModuleSymbol*;

/// Options of `NSLinkModule`.
inline constexpr unsigned kLinkBindNow = 1, kLinkPrivate = 2;

/// False, with a null image, when the file cannot be read.
bool NSCreateObjectFileImageFromFile(const char* path, NSObjectFileImage* image);
void NSDestroyObjectFileImage(NSObjectFileImage image);

/// Links the image for the rest of the process. Gives null, after a line with `name` and the reason on
/// standard error, when it cannot be linked.
NSModule NSLinkModule(NSObjectFileImage image, const char* name, unsigned options);

/// Finds a C name, written with a leading underscore. Null when the name, or the module, is missing.
NSSymbol NSLookupSymbolInModule(NSModule module, const char* name);
void* NSAddressOfSymbol(NSSymbol symbol);

/// The three steps from a file to a private module whose references are all bound; null when one fails.
NSModule link_private_copy(const char* path);

/// A function or variable by its plain name, or null.
template <class T>
T* find_symbol(NSModule module, const std::string& name) {
    return reinterpret_cast<T*>(NSAddressOfSymbol(NSLookupSymbolInModule(module, ('_' + name).c_str())));
}

}  // namespace murvo
