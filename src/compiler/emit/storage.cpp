// Emits what names a place: variables, members, elements and declarations.
#include "compiler/emit/emitting.h"

namespace murvo {
namespace {

using enum Opcode;

/// A variable outside every object: in the frame, or at an address that is known now.
Murvo_Instr on_variable(const Murvo_Emitter& emit, Opcode opcode, const Murvo_Value& value) {
    if (!value.addr) return emit.code->on_local(opcode, value);
    return {.opcode = opcode, .a = Murvo_Instr::kAbsolute, .b = {.address = value.addr}};
}

Murvo_Instr on_member(Opcode opcode, const Murvo_Value& value, bool emit_var) {
    return {.opcode = opcode,
            .kind = value.type->kind(),
            .flag = emit_var,
            .a = static_cast<int32_t>(value.offset)};
}

/// With the object on top of the stack.
void emit_member(Murvo_Emitter& emit, const Murvo_Value& value, bool emit_var) {
    constexpr By_Kind kRead = {Dot_Member_Data, Dot_Member_Data, Dot_Member_Data4, Dot_Member_Object};
    emit.code->append(on_member(emit_var ? Dot_Member_Addr : kRead[value.type->kind()], value, emit_var));
}

/// With the pair or its address on top of the stack.
void emit_component(Murvo_Emitter& emit, const a_Exp_Dot_Member_& member) {
    const bool by_address = member.base->emit_var;
    emit.code->append({.opcode = member.component == 0 ? Dot_Cmp_First : Dot_Cmp_Second,
                       .flag = member.emit_var,
                       .a = by_address},
                      by_address ? 1 : 2);
}

/// Runs a declaration. Leaves the new object if it makes one, and else the variable's address.
void declare(Murvo_Emitter& emit, const a_Var_Decl_& variable) {
    constexpr By_Kind kClear = {Alloc_Word, Alloc_Word2, Alloc_Word4, Alloc_Object};
    constexpr By_Kind kClearMember = {Alloc_Member_Word, Alloc_Member_Word2, Alloc_Member_Word4,
                                      Alloc_Member_Object};
    Murvo_Code& code = *emit.code;
    const Murvo_Value& value = *variable.value;
    const Kind kind = value.type->kind();
    if (!value.is_member && !value.addr) code.add_local(value);

    if (variable.instantiated()) {
        emit_engine_instantiate_object(emit, *value.type, variable.array, variable.is_ref);
        emit_engine_emit_symbol(emit, value, true);
        code.append(Assign_Object);
    } else if (value.is_member) {
        code.append(on_member(kClearMember[kind], value, true));
    } else {
        // A static keeps its value from one construction to the next.
        code.append(on_variable(emit, value.is_static ? Reg_Push_Mem_Addr : kClear[kind], value));
    }
}

}  // namespace

void emit_engine_emit_symbol(Murvo_Emitter& emit, const Murvo_Value& value, bool emit_var) {
    constexpr By_Kind kRead = {Reg_Push_Mem, Reg_Push_Mem2, Reg_Push_Mem4, Reg_Push_Mem_Object};
    if (value.is_member) {
        emit.code->push_this();
        emit_member(emit, value, emit_var);
    } else {
        emit.code->append(on_variable(emit, emit_var ? Reg_Push_Mem_Addr : kRead[value.type->kind()], value));
    }
}

const a_Exp_* emit_member_up_to_operand(Murvo_Emitter& emit, const a_Exp_Dot_Member_& member) {
    if (!member.value) return member.base.get();
    if (member.value->meaning != NameMeaning::Variable) {
        emit_zero(emit, Kind::Reference);
        return nullptr;
    }
    // The base of a static member only names the class, and is not evaluated.
    if (!member.value->is_member) {
        emit_engine_emit_symbol(emit, *member.value, member.emit_var);
        return nullptr;
    }
    return member.base.get();
}

void emit_member_after_operand(Murvo_Emitter& emit, const a_Exp_Dot_Member_& member) {
    member.value ? emit_member(emit, *member.value, member.emit_var) : emit_component(emit, member);
}

/// With the array on top of the stack.
void emit_element_after_operand(Murvo_Emitter& emit, const a_Exp_Array_& access) {
    constexpr By_Kind kRead = {Array_Access, Array_Access2, Array_Access4, Array_Access_Object};
    constexpr By_Kind kAddress = {Array_Addr, Array_Addr2, Array_Addr4, Array_Addr};
    const a_Exp_List& subscripts = access.indices.exp_list;
    const Kind kind = access.type->kind();
    const uint32_t depth = emit_engine_emit_exp(emit, subscripts);

    Murvo_Instr instr{.opcode = (access.emit_var ? kAddress : kRead)[kind],
                      .kind = kind,
                      .flag = access.emit_var,
                      .a = static_cast<int32_t>(depth)};
    if (depth > 1) {
        Type_List types;
        for (const a_Exp& subscript : subscripts) types.push_back(subscript->result_type());
        instr.opcode = Array_Access_Multi;
        instr.b.record = &emit.code->keep(std::move(types));
    } else if (subscripts.front()->result_type()->kind() == Kind::Reference) {
        instr.opcode = Array_Map_Access;
    }
    emit.code->append(instr, depth);
}

void emit_declaration(Murvo_Emitter& emit, const a_Var_Decl_& variable) {
    declare(emit, variable);
    emit.code->append(variable.instantiated() ? Reg_Pop_Object : Reg_Pop_Word);
}

void emit_engine_emit_exp_decl(Murvo_Emitter& emit, const a_Exp_Decl_& decl) {
    const a_Var_Decl_& variable = decl.var_decl_list.front();
    const bool leaves_address = !variable.instantiated();
    if (leaves_address == decl.emit_var) return declare(emit, variable);
    emit_declaration(emit, variable);
    emit_engine_emit_symbol(emit, *variable.value, decl.emit_var);
}

}  // namespace murvo
