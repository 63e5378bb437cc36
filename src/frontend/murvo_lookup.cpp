/*
 * Turns names as written into types, namespaces and values, starting from where the environment
 * is. The first name of a dotted path is sought outward from the current namespace, and each later
 * one among the members of the type found so far and of its parents. If the first name is unknown,
 * the table of deprecated names may supply a successor. A type path that fails prints error lines,
 * while a value that is not found gives null in silence.
 */
#include "frontend/murvo_lookup.h"

#include "base/murvo_errmsg.h"

namespace murvo {
namespace {

// Follows one step only: with A to B and B to C registered, A yields B.
S_Symbol successor(const Murvo_Env& env, S_Symbol old_name) {
    const auto found = env.deprecated_types.find(old_name);
    return found == env.deprecated_types.end() ? nullptr : found->second;
}

void warn_deprecated(const Murvo_Env& env, int line, const std::string& written, S_Symbol to_use) {
    if (env.deprecation_level >= 2) return;
    EM_error2(line, "deprecated: '%s' --> use: '%s'...", written.c_str(), S_name(to_use));
}

// Goes from the class itself up through its parents, so a nested class hides one of the same name
// further up.
Murvo_Type* find_nested_type(const Murvo_Type* outer, S_Symbol name) {
    for (; outer; outer = outer->parent) {
        if (Murvo_Type* type = type_engine_find_type(outer->info, name)) return type;
    }
    return nullptr;
}

}  // namespace

std::string type_path(const a_Id_List_& path, size_t first) {
    std::string text;
    for (size_t i = first; i < path.names.size(); ++i) {
        if (i > first) text += '.';
        text += path.names[i]->name;
    }
    return text;
}

Murvo_Type* type_engine_find_type(Murvo_Env& env, const a_Id_List_& path) {
    Murvo_Type* type = env.curr->lookup_type(path.names.front(), Climb::Outward);
    // Tried only after the plain lookup fails, so a visible class that bears an old name wins,
    // without a warning.
    if (!type && env.deprecation_level > 0) type = type_engine_find_deprecated_type(env, path);
    if (!type) {
        EM_error2(path.line, "undefined type '%s'...", type_path(path).c_str());
        return nullptr;
    }
    // For A.B.C, B is sought in A and then C in B. If B is missing, the messages name 'B.C' as
    // undefined and A as the place searched.
    for (size_t i = 1; i < path.names.size(); ++i) {
        Murvo_Type* nested = find_nested_type(type, path.names[i]);
        if (!nested) {
            EM_error2(path.line, "undefined type '%s'...", type_path(path, i).c_str());
            EM_error2(path.line, "...(cannot find class '%s' in namespace '%s')", S_name(path.names[i]),
                      type->name.c_str());
            return nullptr;
        }
        type = nested;
    }
    return type;
}

Murvo_Type* type_engine_find_type(const Murvo_Namespace* nspc, S_Symbol name) {
    // Null is accepted because find_nested_type passes the info of each type it meets, which may
    // be unset.
    return nspc ? nspc->lookup_type(name, Climb::Members) : nullptr;
}

Murvo_Type* type_engine_find_deprecated_type(Murvo_Env& env, const a_Id_List_& path) {
    const S_Symbol to_use = successor(env, path.names.front());
    // Only the first name is replaced; the caller resolves the rest of the path from the type
    // returned. If the successor is not visible either, no warning is printed and the caller
    // reports the type as undefined.
    Murvo_Type* type = to_use ? env.curr->lookup_type(to_use, Climb::Outward) : nullptr;
    if (type) warn_deprecated(env, path.line, type_path(path), to_use);
    return type;
}

Murvo_Namespace* type_engine_find_nspc(Murvo_Env& env, const a_Id_List_& path) {
    a_Id_List_ rest = path;
    if (!rest.names.empty() && rest.names.front()->name == "global") rest.names.erase(rest.names.begin());
    // Covers both an empty path and "global" alone, and must precede the type lookup, which takes
    // the first name without checking that there is one.
    if (rest.names.empty()) return env.global();

    const Murvo_Type* type = type_engine_find_type(env, rest);
    if (!type) return nullptr;
    if (isprim(type)) {
        EM_error2(0, "primitive type '%s' has no namespace and cannot be extended...", type->str().c_str());
    } else if (!type->info) {
        EM_error2(0, "internal error: type '%s' without namespace...", type->str().c_str());
    }
    return type->info;
}

Murvo_Value* type_engine_find_value(Murvo_Env& env, S_Symbol name, Climb climb, int line) {
    Murvo_Value* value = env.curr->lookup_value(name, climb);
    // A Block lookup asks about the innermost block alone, so a successor found further out must
    // not answer it.
    if (value || climb == Climb::Block) return value;

    const S_Symbol to_use = successor(env, name);
    value = to_use ? env.curr->lookup_value(to_use, Climb::Outward) : nullptr;
    if (value) warn_deprecated(env, line, name->name, to_use);
    return value;
}

std::optional<std::string> type_engine_get_deprecate(Murvo_Env& env, std::string_view old_name) {
    const S_Symbol to_use = successor(env, insert_symbol(old_name));
    return to_use ? std::optional(to_use->name) : std::nullopt;
}

bool type_engine_register_deprecate(Murvo_Env& env, std::string_view old_name, std::string_view new_name) {
    // Registering an old name again replaces its earlier successor.
    env.deprecated_types[insert_symbol(old_name)] = insert_symbol(new_name);
    return true;
}

bool type_engine_check_reserved(Murvo_Env& env, S_Symbol name, int line) {
    // A name in several sets gets one message: keyword first, then reserved value, then type.
    if (env.reserved_words.contains(name)) {
        EM_error2(line, "illegal use of keyword '%s'.", S_name(name));
    } else if (env.reserved_values.contains(name)) {
        EM_error2(line, "illegal re-declaration of reserved value '%s'.", S_name(name));
    } else if (env.reserved_types.contains(name)) {
        EM_error2(line, "illegal use of reserved type id '%s'.", S_name(name));
    } else {
        return false;
    }
    return true;
}

}  // namespace murvo
