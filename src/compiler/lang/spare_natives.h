// Methods of the core classes that are ready for a binding row but that scripts are not given.
#pragma once

#include "base/murvo_errmsg.h"
#include "vm/io_file.h"
#include "vm/murvo_ugen.h"

namespace murvo {

template <class Element>
void array_push_back(Murvo_ArrayOf<Element>& array, Element value) {
    array.push_back(value);
}

inline int array_set_capacity(Murvo_Array& array, int capacity) {
    if (capacity >= 0) return array.set_capacity(capacity);
    print_err("[murvo](via array): attempt to set negative array capacity!\n");
    return 0;
}

inline int array_get_capacity(Murvo_Array& array) {
    return array.capacity();
}

inline float ugen_next(Murvo_UGen& ugen, float value) {
    for (const Ref<Murvo_UGen>& channel : ugen.m_multi_chan) channel->m_next = value;
    return ugen.m_next = value;
}

inline float ugen_cget_next(Murvo_UGen& ugen) {
    return ugen.m_next;
}

inline int fileio_readint(Murvo_IO_File& file) {
    return file.readInt(Murvo_IO::READ_INT32);
}

inline double fileio_readfloat(Murvo_IO_File& file) {
    return file.readFloat();
}

}  // namespace murvo
