/*
 * Appends instructions to a code object while simulating the operand stack slot by slot, so that a
 * state is recorded for each instruction. Arguments and then `this` are placed in the frame first,
 * locals follow, and jumps are patched once their targets are known. The last step copies the
 * frame's layout into the target and fills in the operands that depend on it.
 */
#include "compiler/emit/code_builder.h"

#include "base/murvo_errmsg.h"
#include "base/util_string.h"

namespace murvo {
namespace {

/// The letters of a stack effect that a value of this kind stands for.
std::string_view letters_of(Kind kind) {
    // One letter per slot: a reference gives "o", and a two-slot pair gives "ww".
    return kind == Kind::Reference ? "o" : std::string_view("ww", slots_of(kind));
}

}  // namespace

// The previous builder is remembered and comes back on destruction, so builders must nest
// strictly, as when a spork's shell is built in the middle of its parent.
Murvo_Code::Murvo_Code(Murvo_Emitter& emit, Murvo_VM_Code& target, std::string name)
    : emit_(emit), enclosing_(std::exchange(emit.code, this)), target_(target) {
    target.name = std::move(name);
}

void Murvo_Code::push_slot(bool is_reference) {
    if (is_reference) {
        auto& references = target_.stack_map.references;
        // Entries are only ever added and link to the reference below, so states recorded earlier
        // stay valid after pops. A reference pushed at depth 2 gets slot 2, and the depth becomes
        // 3.
        references.push_back({state_.depth, state_.top_reference});
        state_.top_reference = static_cast<uint32_t>(references.size() - 1);
    }
    target_.operand_slots = std::max(target_.operand_slots, ++state_.depth);
}

/// Returns whether the slot held a reference.
bool Murvo_Code::pop_slot() {
    if (state_.depth == 0) throw Emit_Error{0, "internal error: operand stack underflow..."};
    const Stack_Map::Reference& top = target_.stack_map.references[state_.top_reference];
    // Index 0 means that no reference is left, whatever slot that entry names.
    if (--state_.depth != top.slot || state_.top_reference == 0) return false;
    state_.top_reference = top.below;
    return true;
}

// Call it for the bottom value first, because each call pushes on top of the last.
void Murvo_Code::assume(Kind kind) {
    for (const char letter : letters_of(kind)) push_slot(letter == 'o');
}

size_t Murvo_Code::append(Murvo_Instr instr, uint32_t slots) {
    // Recorded before the effect is applied, which keeps `before[i]` parallel to `instr[i]`.
    target_.stack_map.before.push_back(state_);
    target_.instr.push_back(instr);

    std::string effect(instr.effect());
    if (const size_t k = effect.find('k'); k != effect.npos) {
        effect.replace(k, 1, letters_of(instr.flag ? Kind::Int : instr.kind));
    }
    const size_t arrow = effect.find('>');
    // The operands are popped from right to left, since the last letter before '>' is the top of
    // the stack. Slots covered by '*' are popped without checking their kind.
    for (size_t i = arrow; i-- > 0;) {
        if (effect[i] == '*') {
            for (; slots > 0; --slots) pop_slot();
        } else if (pop_slot() != (effect[i] == 'o')) {
            throw Emit_Error{0, format("internal error: wrong kind of operand for %s...", instr.name())};
        }
    }
    for (size_t i = arrow + 1; i < effect.size(); ++i) push_slot(effect[i] == 'o');
    return here() - 1;
}

size_t Murvo_Code::append(Opcode opcode) {
    return append({.opcode = opcode});
}

void Murvo_Code::set_target(size_t jump, size_t target) {
    // The distance counts from the jump itself: a jump at 3 to target 10 stores 7.
    target_.instr[jump].a = static_cast<int32_t>(target - jump);
}

void Murvo_Code::set_targets(const Jumps& jumps, size_t target) {
    for (const size_t jump : jumps) set_target(jump, target);
}

void Murvo_Code::add_argument(const Murvo_Value& value) {
    add_local(value);
    // Taken from the whole frame, so arguments must be added before any local.
    target_.arg_slots = frame.size();
}

void Murvo_Code::add_this() {
    frame.alloc_local(Kind::Reference);
    target_.arg_slots = frame.size();
    target_.need_this = true;
}

Murvo_Instr Murvo_Code::on_slot(Opcode opcode, uint32_t slot) {
    return {.opcode = opcode, .a = Murvo_Instr::kInFrame, .b = {.bits = uint64_t{slot} * kSlotSize}};
}

Murvo_Instr Murvo_Code::on_local(Opcode opcode, const Murvo_Value& value) const {
    const auto local = locals_.find(&value);
    if (local == locals_.end()) {
        throw Emit_Error{0, format("internal error: undefined symbol '%s'...", value.name.c_str())};
    }
    return on_slot(opcode, local->second);
}

void Murvo_Code::push_this() {
    if (!target_.need_this) throw Emit_Error{0, "internal error: undefined symbol 'this'..."};
    // `this` is added after the arguments and therefore sits in the last argument slot.
    append(on_slot(Opcode::Reg_Push_This, target_.arg_slots - 1));
}

void Murvo_Code::emit_to_code() {
    EM_log(LOG_FINER, "emitting code: %zu VM instructions...", here());
    target_.frame_slots = frame.size();
    target_.reference_slots = frame.reference_slots();
    // Calls and returns need to know the whole frame, which is only settled now.
    for (Murvo_Instr& instr : target_.instr) {
        switch (instr.opcode) {
        case Opcode::Func_Call:
        case Opcode::Func_Call_Member:
        case Opcode::Pre_Constructor: instr.a = static_cast<int32_t>(frame.size()); break;
        case Opcode::Func_Return: instr.a = !frame.reference_slots().empty(); break;
        default: break;
        }
    }
    // The code is kept for the engine's life.
    target_.instr.shrink_to_fit();
    target_.stack_map.before.shrink_to_fit();
    target_.stack_map.references.shrink_to_fit();
    target_.link();
    if (emit_.dump) list();
}

void Murvo_Code::list() const {
    EM_error2(0, "dumping %s:", target_.name.c_str());
    EM_error2(0, "-------");
    for (size_t i = 0; i < here(); ++i) {
        EM_error2(0, "[%zu] %s( %s )", i, target_.instr[i].name(), target_.instr[i].params(i).c_str());
    }
    EM_error2(0, "-------\n");
}

}  // namespace murvo
