#include "vm/instr/step.h"

#include "base/util_string.h"

namespace murvo::instr {

Flow raise(Murvo_VM_Shred& shred, const char* exception) {
    shred.raise(exception);
    return Flow::Stop;
}

Flow raise_null(Murvo_VM_Shred& shred, const char* context) {
    return raise(shred, format("NullPointerException: (%s)", context).c_str());
}

}  // namespace murvo::instr
