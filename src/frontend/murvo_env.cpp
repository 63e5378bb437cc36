/*
 * Makes and owns the records of each compile, and tracks the place in the program that a pass has
 * reached. Loading a context hangs its namespace under the current one, opens a block in it and
 * makes both current; unloading undoes this. The array types and class names made here belong to
 * whichever context is loaded at the time, and so live as long as it does. Enter and leave calls
 * must pair up, since each leave restores what its enter saved.
 */
#include "frontend/murvo_env.h"

#include <cassert>
#include <utility>

#include "base/murvo_errmsg.h"

namespace murvo {
namespace {

template <class Record, class... Args>
Record* make_in(std::vector<std::unique_ptr<Record>>& list, Args... args) {
    // The list holds each record through its own pointer, so the address returned stays good when
    // the list grows.
    return list.emplace_back(std::make_unique<Record>(args...)).get();
}

template <class T>
T take_last(std::vector<T>& stack) {
    assert(!stack.empty());
    const T last = stack.back();
    stack.pop_back();
    return last;
}

}  // namespace

Murvo_Context::Murvo_Context(a_Program tree, std::string_view file_name)
    : file_name(file_name), parse_tree(std::move(tree)) {
    // Made in the body because it goes into made_namespaces, which is declared after nspc and is
    // not yet constructed when nspc is initialised.
    nspc = new_Murvo_Namespace();
}

Murvo_Context::~Murvo_Context() = default;

Murvo_Type* Murvo_Context::new_Murvo_Type() {
    return make_in(made_types);
}

Murvo_Value* Murvo_Context::new_Murvo_Value(Murvo_Type* type, std::string_view name) {
    return make_in(made_values, type, name);
}

Murvo_Func* Murvo_Context::new_Murvo_Func() {
    return make_in(made_funcs);
}

Murvo_Namespace* Murvo_Context::new_Murvo_Namespace() {
    return make_in(made_namespaces);
}

Murvo_UGen_Info* Murvo_Context::new_Murvo_UGen_Info() {
    return make_in(made_ugen_infos);
}

void Murvo_Context::commit() {
    // The set is emptied before the loop, so each candidate is settled once and a later rollback
    // cannot touch it.
    for (Murvo_Namespace* candidate : std::exchange(commit_candidates, {})) candidate->commit();
}

void Murvo_Context::rollback() {
    for (Murvo_Namespace* candidate : std::exchange(commit_candidates, {})) candidate->rollback();
}

bool Murvo_Env::startup() {
    assert(our_instance == nullptr);
    our_instance = new Murvo_Env;
    return true;
}

bool Murvo_Env::shutdown() {
    assert(our_instance != nullptr);
    delete our_instance;
    our_instance = nullptr;
    return true;
}

Murvo_Env::~Murvo_Env() {
    // A file's variables can hold objects of any file's classes, so all objects go before any type does.
    for (const auto& kept : kept_contexts) kept->emitted.clear();
}

void Murvo_Env::reset() {
    assert(context == &global_context);
    // Each stack keeps a bottom entry below whatever enter_namespace and enter_class push.
    nspc_stack = {global()};
    class_stack = {nullptr};
    curr = global();
    class_def = nullptr;
    func = nullptr;
    class_scope_depth = 0;
    breaks.clear();
}

void Murvo_Env::enter_namespace(Murvo_Namespace* nspc) {
    nspc_stack.push_back(curr);
    curr = nspc;
}

void Murvo_Env::leave_namespace() {
    curr = take_last(nspc_stack);
}

void Murvo_Env::enter_class(Murvo_Type* type) {
    enter_namespace(type->info);
    class_stack.push_back(class_def);
    class_def = type;
    class_scope_depth = 0;
}

void Murvo_Env::leave_class() {
    class_def = take_last(class_stack);
    leave_namespace();
}

std::unique_ptr<Murvo_Context> type_engine_make_context(a_Program tree, std::string_view file_name) {
    auto context = std::make_unique<Murvo_Context>(std::move(tree), file_name);
    EM_log(LOG_FINER, "creating context '%s'...", context->file_name.c_str());
    return context;
}

void type_engine_load_context(Murvo_Env& env, Murvo_Context& context) {
    EM_log(LOG_FINER, "loading context '%s'...", context.file_name.c_str());
    const LogIndent indent;
    EM_log(LOG_FINER, "pushing existing context '%s'...", env.context->file_name.c_str());
    env.contexts.push_back(env.context);
    env.context = &context;
    // While this block is open, the file's variables go into it and not among the names that await
    // a commit, so they vanish when the unload pops it.
    context.nspc->value_scope.push();
    // Read before enter_namespace changes curr, or the namespace would become its own parent.
    context.nspc->parent = env.curr;
    env.enter_namespace(context.nspc);
}

void type_engine_unload_context(Murvo_Env& env) {
    EM_log(LOG_FINER, "unloading context '%s'...", env.context->file_name.c_str());
    const LogIndent indent;
    // Must come before env.context is replaced below, or the wrong namespace would lose a block.
    env.context->nspc->value_scope.pop();
    env.leave_namespace();
    env.context = take_last(env.contexts);
    EM_log(LOG_FINER, "restoring context '%s'...", env.context->file_name.c_str());
}

Murvo_Type* new_array_type(Murvo_Env& env, Murvo_Type* array_parent, uint32_t depth, Murvo_Type* element,
                           Murvo_Namespace* owner) {
    Murvo_Type* type = env.context->new_Murvo_Type();
    *type = Murvo_Type(te_array, element->name, array_parent, array_parent->size);
    // An element type int with depth 2 gives a record named int with array_depth 2. Each call
    // makes a new record, so equal array types can have different addresses.
    type->array_depth = depth;
    type->array_type = element;
    // The array class's namespace is shared, so member names on this array resolve to that class's
    // members.
    type->info = array_parent->info;
    type->owner = owner;
    return type;
}

void declare_class_name(Murvo_Env& env, Murvo_Type* type, Murvo_Namespace* where) {
    Murvo_Type* name_type = env.context->new_Murvo_Type();
    name_type->copy(t_class);
    // Here array_type holds the class being named, not an element: for a class Foo, the value Foo
    // has a copy of t_class whose array_type is Foo.
    name_type->array_type = type;

    Murvo_Value* value = env.context->new_Murvo_Value(name_type, type->name);
    value->meaning = NameMeaning::Class;
    value->is_const = true;
    value->owner = where;
    where->value_scope.add(type->name, value);
}

void inherit_layout(Murvo_Type* type) {
    const Murvo_Type* parent = type->parent;
    if (!parent) return;
    type->ugen_info = parent->ugen_info;
    // With a parent object_size of 24, the class's own members start from offset 24. The parent's
    // size must be final by now, as it is read only once.
    type->info->offset = parent->object_size;
    type->info->reference_offsets = parent->info->reference_offsets;
    type->info->obj_v_table = parent->info->obj_v_table;
}

}  // namespace murvo
