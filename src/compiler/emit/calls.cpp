// Emits calls, sporks, and the making of objects with the calls of their constructors.
#include <vector>

#include "compiler/emit/emitting.h"

namespace murvo {
namespace {

using enum Opcode;

/// The object of a member function that the call reaches through a member access. Null for a static
/// function, and where the object is `this`.
const a_Exp_* object_of(const Murvo_Func& func, const a_Exp_& callee) {
    const auto* member = callee.try_as<a_Exp_Dot_Member_>();
    return func.is_member && member ? member->base.get() : nullptr;
}

/// Leaves [this][function] above the arguments, with the object of the call, if it has one, on top already.
void emit_function(Murvo_Emitter& emit, const Murvo_Func& func, const a_Exp_& callee) {
    if (!func.is_member) {
        emit.code->append({.opcode = Dot_Static_Func, .b = {.record = &func}});
        return;
    }
    if (!object_of(func, callee)) emit.code->push_this();
    emit.code->append({.opcode = Dot_Member_Func, .a = static_cast<int32_t>(func.vt_index)});
}

/// Leaves [this][function] above the arguments.
void emit_object_and_function(Murvo_Emitter& emit, const Murvo_Func& func, const a_Exp_& callee) {
    if (const a_Exp_* object = object_of(func, callee)) emit_engine_emit_exp(emit, *object);
    emit_function(emit, func, callee);
}

/// Leaves [arguments][this][function], and returns the slots that the arguments take.
uint32_t emit_engine_emit_func_args(Murvo_Emitter& emit, const Murvo_Func& func, const a_Exp_& callee,
                                    const a_Exp_List& args) {
    const uint32_t slots = emit_engine_emit_exp(emit, args);
    emit_object_and_function(emit, func, callee);
    return slots;
}

void emit_call(Murvo_Code& code, const Murvo_Func& func, uint32_t arg_slots) {
    const Opcode opcode = func.is_member ? Func_Call_Member : func.is_native ? Func_Call_Static : Func_Call;
    code.append(Func_To_Code);
    code.append({.opcode = opcode, .kind = func.ret_type->kind()}, arg_slots);
}

/// Calls the constructors of the object on top of the stack, the root class's first. A lineage may be as long
/// as the limit allows, so it is walked in a loop: a compile's stack grows only with the nesting of its text.
void emit_engine_pre_constructor(Murvo_Emitter& emit, const Murvo_Type& type) {
    std::vector<const Murvo_Type*> lineage;
    for (const Murvo_Type* generation = &type; generation; generation = generation->parent) {
        if (generation->has_constructor) lineage.push_back(generation);
    }
    for (auto generation = lineage.rbegin(); generation != lineage.rend(); ++generation) {
        emit.code->append({.opcode = Pre_Constructor, .b = {.record = (*generation)->info->pre_ctor.get()}});
    }
}

void emit_engine_pre_constructor_array(Murvo_Emitter& emit, const Murvo_Type& element) {
    Murvo_Code& code = *emit.code;
    const size_t top = code.append({.opcode = Pre_Ctor_Array_Top, .b = {.record = &element}});
    emit_engine_pre_constructor(emit, element);
    code.set_target(code.append(Pre_Ctor_Array_Bottom), top);
    code.set_target(top, code.here());
}

}  // namespace

void emit_engine_emit_exp_func_call(Murvo_Emitter& emit, const Murvo_Func& func, const a_Exp_& callee,
                                    const a_Exp_List& args) {
    emit_call(*emit.code, func, emit_engine_emit_func_args(emit, func, callee, args));
}

void emit_call_after_arguments(Murvo_Emitter& emit, const Murvo_Func& func, const a_Exp_& callee,
                               uint32_t arg_slots) {
    emit_object_and_function(emit, func, callee);
    emit_call(*emit.code, func, arg_slots);
}

/// The object of a call comes after its arguments, and a chain goes on through it.
const a_Exp_* emit_call_up_to_operand(Murvo_Emitter& emit, Emitting& link) {
    const auto& call = link.exp->as<a_Exp_Func_Call_>();
    link.arg_slots = emit_engine_emit_exp(emit, call.args);
    if (const a_Exp_* object = object_of(*call.mz_func, *call.func)) return object;
    emit_function(emit, *call.mz_func, *call.func);
    emit_call(*emit.code, *call.mz_func, link.arg_slots);
    return nullptr;
}

void emit_call_after_operand(Murvo_Emitter& emit, const Emitting& link) {
    const auto& call = link.exp->as<a_Exp_Func_Call_>();
    emit_function(emit, *call.mz_func, *call.func);
    emit_call(*emit.code, *call.mz_func, link.arg_slots);
}

/// The parent evaluates the operands of the call. The new shred starts with them, makes the call and ends.
void emit_engine_emit_spork(Murvo_Emitter& emit, const a_Exp_Func_Call_& call) {
    const Murvo_Func& func = *call.mz_func;
    const uint32_t arg_slots = emit_engine_emit_func_args(emit, func, *call.func, call.args);

    const Ref<Murvo_VM_Code> shell = make_ref<Murvo_VM_Code>();
    emit.context->emitted.emplace_back(shell);
    {
        Murvo_Code code(emit, *shell, "spork~exp");
        for (const a_Exp& arg : call.args) code.assume(arg->result_type()->kind());
        if (func.is_member) code.assume(Kind::Reference);
        code.assume(Kind::Int);
        emit_call(code, func, arg_slots);
        code.append(EOC);
        code.emit_to_code();
    }
    const uint32_t below_function = arg_slots + func.is_member;
    emit.code->append(
        {.opcode = Spork, .a = static_cast<int32_t>(below_function + 1), .b = {.record = shell.get()}},
        below_function);
}

void emit_engine_instantiate_object(Murvo_Emitter& emit, const Murvo_Type& type,
                                    const std::optional<a_Array_Sub_>& sizes, bool is_ref) {
    if (!sizes) {
        emit.code->append({.opcode = Instantiate_Object, .b = {.record = &type}});
        return emit_engine_pre_constructor(emit, type);
    }
    const Murvo_Type& element = *type.array_type;
    const bool constructs = isobj(&element) && !is_ref;
    const uint32_t depth = emit_engine_emit_exp(emit, sizes->exp_list);
    emit.code->append({.opcode = Array_Alloc,
                       .kind = element.kind(),
                       .flag = constructs,
                       .a = static_cast<int32_t>(depth),
                       .b = {.record = &element}},
                      depth);
    if (constructs) emit_engine_pre_constructor_array(emit, element);
    emit.code->append(Pre_Ctor_Array_Post);
}

}  // namespace murvo
