// The methods that every script class for a numbered device has.
#pragma once

#include "compiler/binding.h"

namespace murvo {

template <class Device>
void device_rows(Binding<Device>& binding) {
    binding.method("int good()", [](Device& device) { return device.good(); })
        .method("int num()", [](Device& device) { return device.num(); })
        .method("string name()", [](Device& device) { return device.name(); })
        .method("void printerr(int print_or_not)", [](Device& device, bool print) { device.quiet = !print; });
}

}  // namespace murvo
