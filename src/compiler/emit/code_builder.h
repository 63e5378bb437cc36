// A piece of code under construction.
//
// It follows each instruction's effect on a model of the operand stack. That yields the code's stack map and
// its operand need, and it is a last line of defence: code that would take a number for a reference is
// refused.
#pragma once

#include <unordered_map>

#include "compiler/murvo_emit.h"
#include "compiler/murvo_frame.h"
#include "vm/murvo_code.h"

namespace murvo {

/// Abandons the emission. It is caught, and printed, before it leaves the emitter.
struct Emit_Error {
    int line;
    std::string message;
};

/// Jumps that wait for their target.
using Jumps = std::vector<size_t>;

class Murvo_Code {
public:
    /// Becomes the emitter's current code for as long as it lives.
    Murvo_Code(Murvo_Emitter& emit, Murvo_VM_Code& target, std::string name);
    Murvo_Code(const Murvo_Code&) = delete;
    ~Murvo_Code() { emit_.code = enclosing_; }

    /// Returns the instruction's index. `slots` is what the * of its effect stands for.
    size_t append(Murvo_Instr instr, uint32_t slots = 0);
    /// Out of line, so that the recursive emitting functions keep no instruction in their stack frames.
    size_t append(Opcode opcode);
    size_t here() const { return target_.instr.size(); }

    void set_target(size_t jump, size_t target);
    void set_targets(const Jumps& jumps, size_t target);
    void jump_to(size_t target) { set_target(append(Opcode::Goto), target); }

    /// Notes a value that the code finds on the operand stack when it starts.
    void assume(Kind kind);
    /// The model of the operand stack, to be put back where a second path begins.
    Stack_Map::State operands() const { return state_; }
    void set_operands(Stack_Map::State state) { state_ = state; }

    void add_argument(const Murvo_Value& value);
    void add_this();
    void set_result(Kind kind) { target_.result_slots = slots_of(kind); }
    void append_return() { append({.opcode = Opcode::Func_Return}, target_.result_slots); }

    void add_local(const Murvo_Value& value) { locals_[&value] = frame.alloc_local(value.type->kind()).slot; }
    /// An instruction that addresses a slot of the frame.
    static Murvo_Instr on_slot(Opcode opcode, uint32_t slot);
    Murvo_Instr on_local(Opcode opcode, const Murvo_Value& value) const;
    void push_this();

    const Type_List& keep(Type_List types) { return target_.type_lists.emplace_back(std::move(types)); }

    /// Hands the finished instructions over to the machine's code object.
    void emit_to_code();

    struct Loop {
        Jumps breaks, continues;
    };
    std::vector<Loop> loops;  ///< the open ones, innermost last
    Murvo_Frame frame;

private:
    void push_slot(bool is_reference);
    bool pop_slot();
    void list() const;

    Murvo_Emitter& emit_;
    Murvo_Code* enclosing_;
    Murvo_VM_Code& target_;
    Stack_Map::State state_;
    std::unordered_map<const Murvo_Value*, uint32_t> locals_;
};

}  // namespace murvo
