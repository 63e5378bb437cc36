// One instruction of the stack machine. Instructions are not checked as they run: the type checker and the
// emitter guarantee the kinds of their operands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frontend/murvo_type.h"
#include "vm/instr/instruction_list.h"

namespace murvo {

enum class Opcode : uint8_t {
#define X(name, ...) name,
    MURVO_INSTRUCTIONS(X)
#undef X
};

using Type_List = std::vector<const Murvo_Type*>;

constexpr uint32_t slots_of(Kind kind) {
    return kind == Kind::Void ? 0 : kind == Kind::Pair ? 2 : 1;
}

struct Murvo_Instr {
    /// A variable's address is `(frame & a) + b`, which serves locals and absolute addresses without a test.
    static constexpr int32_t kInFrame = -1, kAbsolute = 0;

    /// Performs this one instruction for the shred and moves the shred's position on.
    void execute(Murvo_VM_Shred& shred) const;
    const char* name() const;
    /// The operands, for a listing. `index` is the instruction's place in its code.
    std::string params(size_t index = 0) const;
    std::string_view effect() const;

    template <class Record>
    const Record& record() const {
        return *static_cast<const Record*>(b.record);
    }

    Opcode opcode = Opcode::Nop;
    Kind kind = Kind::Void;  ///< of the value that is read, appended or returned
    bool flag = false;       ///< yield an address; construct the elements; link for analysis
    int32_t a = 0;           ///< a count, an offset, or a jump's distance in instructions
    Slot b{};                ///< a constant, an address or a record
    const void* entry =
        nullptr;  ///< where the run loop performs this opcode, or a fused sequence that it begins
};

/// The run loop: executes until the shred gives control back or the machine interrupts it.
void interpret(Murvo_VM_Shred& shred);

}  // namespace murvo
