// Emits the units that become codes of their own: a file's top level, functions and class constructors.
#include "base/murvo_errmsg.h"
#include "compiler/emit/emitting.h"

namespace murvo {
namespace {

void emit_sections(Murvo_Emitter& emit, const std::vector<a_Section_>& sections, te_HowMuch how_much);

void emit_engine_emit_func_def(Murvo_Emitter& emit, const a_Func_Def_& def) {
    Murvo_Func& func = *def.mz_func;
    if (func.code) throw Emit_Error{def.line, format("function '%s' already emitted...", S_name(def.name))};
    func.code = make_ref<Murvo_VM_Code>();
    const Murvo_Type* owner = func.value->owner_class;
    Murvo_Code code(emit, *func.code, (owner ? owner->name + "." : "") + func.name + "( ... )");

    for (const Murvo_Value* arg : func.args) code.add_argument(*arg);
    if (func.is_member) code.add_this();
    code.set_result(func.ret_type->kind());
    emit_engine_emit_stmt(emit, def.code.get());
    // A function that reaches its end, or has no body, yields zero.
    emit_zero(emit, func.ret_type->kind());
    code.append_return();
    code.emit_to_code();
}

/// The statements of a class's body are its constructor.
void emit_engine_emit_class_def(Murvo_Emitter& emit, const a_Class_Def_& def) {
    Murvo_VM_Code& constructor = *def.type->info->pre_ctor;
    if (!constructor.instr.empty()) {
        throw Emit_Error{def.line, format("class '%s' already emitted...", def.type->name.c_str())};
    }
    Murvo_Code code(emit, constructor, "class " + def.type->name);
    code.add_this();
    emit_sections(emit, def.body, te_do_all);
    code.append_return();
    code.emit_to_code();
}

void emit_sections(Murvo_Emitter& emit, const std::vector<a_Section_>& sections, te_HowMuch how_much) {
    for_each_section(
        sections, how_much,
        [&](const a_Stmt_List& list) { return emit_engine_emit_stmt_list(emit, list), true; },
        [&](const a_Func_Def_& def) { return emit_engine_emit_func_def(emit, def), true; },
        [&](const a_Class_Def_& def) { return emit_engine_emit_class_def(emit, def), true; });
}

/// A class can be used above its definition, so its constructor and its statics get their addresses first.
void prepare_classes(Murvo_Context& context) {
    for (const auto& type : context.made_types) {
        if (!type->def || type->is_copy || type->info->pre_ctor) continue;
        type->info->pre_ctor = make_ref<Murvo_VM_Code>();
        type->info->class_data.resize(type->info->class_data_size / kSlotSize);
    }
}

/// Gives the file's variables and its classes' statics their addresses, and returns the former.
File_Variables& place_variables(Murvo_Context& context) {
    const Ref<File_Variables> file = make_ref<File_Variables>(), statics = make_ref<File_Variables>();
    context.emitted.insert(context.emitted.end(), {file, statics});

    std::vector<Murvo_Value*> variables;
    uint32_t slots = 0;
    for (const auto& value : context.made_values) {
        if (value->meaning != NameMeaning::Variable || value->addr) continue;
        if (value->is_top_level)
            value->offset = kSlotSize * std::exchange(slots, slots + slots_of(value->type->kind()));
        if (value->is_top_level || value->is_static) variables.push_back(value.get());
    }
    file->slots.resize(slots);

    for (Murvo_Value* value : variables) {
        std::vector<Slot>& block = value->is_static ? value->owner_class->info->class_data : file->slots;
        value->addr = &block[value->offset / kSlotSize];
        if (value->type->kind() == Kind::Reference)
            (value->is_static ? statics : file)->references.push_back(value->addr);
    }
    return *file;
}

}  // namespace

std::unique_ptr<Murvo_Emitter> emit_engine_init(Murvo_Env& env) {
    EM_log(LOG_SEVERE, "initializing emitter...");
    return std::make_unique<Murvo_Emitter>(env);
}

bool emit_engine_shutdown(std::unique_ptr<Murvo_Emitter>& emit) {
    if (!emit) return false;
    EM_log(LOG_SYSTEM, "shutting down emitter...");
    emit.reset();
    return true;
}

Murvo_VM_Code* emit_engine_emit_prog(Murvo_Emitter& emit, Murvo_Context& context, te_HowMuch how_much) try {
    EM_log(LOG_FINER, "(pass 4) emitting VM code '%s'...", context.file_name.c_str());
    const LogIndent indent;
    EM_log(LOG_FINER, "target: %s", howmuch2str(how_much));
    emit.context = &context;

    const Ref<Murvo_VM_Code> top_level = make_ref<Murvo_VM_Code>();
    prepare_classes(context);
    File_Variables& variables = place_variables(context);
    // A public class outlives the shred that ran its file, and its code may name the file's variables.
    if (!context.public_class) top_level->file_variables = &variables;

    Murvo_Code code(emit, *top_level, "");
    emit_sections(emit, context.parse_tree->sections, how_much);
    code.append(Opcode::EOC);
    code.emit_to_code();
    context.nspc->pre_ctor = top_level;
    return top_level.get();
} catch (const Emit_Error& error) {
    EM_error2(error.line, "(emit): %s", error.message.c_str());
    return nullptr;
}

}  // namespace murvo
