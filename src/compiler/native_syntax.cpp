#include "compiler/native_syntax.h"

#include "frontend/parse/lexer.h"
#include "frontend/refuse.h"

namespace murvo {
namespace {

/// Takes the "[]" pairs off the end of a name and counts them.
uint32_t strip_brackets(std::string_view& name) {
    uint32_t depth = 0;
    for (; name.size() > 2 && name.ends_with("[]"); ++depth) name.remove_suffix(2);
    return depth;
}

std::optional<a_Array_Sub_> empty_brackets(uint32_t depth) {
    if (depth == 0) return std::nullopt;
    a_Array_Sub_ brackets;
    brackets.depth = depth;
    return brackets;
}

/// Fills in the path of a declared type, and gives its dimensions to whoever carries them.
bool read_type(std::string_view text, a_Type_Decl_& type, std::optional<a_Array_Sub_>& brackets) {
    uint32_t depth = 0;
    std::optional<a_Id_List_> path = str2list(text, depth);
    if (!path) return false;
    type.id_list = std::move(*path);
    brackets = empty_brackets(depth);
    return true;
}

bool make_dll_arg_list(const Murvo_DL_Func& function, std::vector<a_Arg_>& args) {
    args.reserve(function.args.size());
    for (const Murvo_DL_Value& record : function.args) {
        a_Arg_& arg = args.emplace_back();
        a_Var_Decl_& var = arg.var_decl;
        var.name = insert_symbol(record.name);
        if (!read_type(record.type, arg.type_decl, var.array))
            return refuse(0, "...at argument '%s'...", args.size());

        std::string_view name = record.name;
        if (const uint32_t depth = strip_brackets(name)) {
            if (var.array) return refuse(0, "array subscript specified incorrectly for built-in module");
            var.array = empty_brackets(depth);
        }
    }
    return true;
}

}  // namespace

std::optional<a_Id_List_> str2list(std::string_view text, uint32_t& array_depth) {
    std::string_view rest = text;
    array_depth = strip_brackets(rest);
    if (rest.empty()) return std::nullopt;
    for (const char& c : rest) {
        if (continues_name(c) || c == '.') continue;
        refuse(0, "illegal character '%s' in path '%s'...", std::string_view(&c, 1), text);
        return std::nullopt;
    }

    a_Id_List_ path;
    for (size_t start = 0; start <= rest.size();) {
        const std::string_view name = rest.substr(start, rest.find('.', start) - start);
        if (name.empty()) {
            refuse(0, "path '%s' must not begin or end with '.'", text);
            return std::nullopt;
        }
        path.names.push_back(insert_symbol(name));
        start += name.size() + 1;
    }
    return path;
}

std::optional<a_Id_List_> str2list(std::string_view text) {
    uint32_t array_depth = 0;
    return str2list(text, array_depth);
}

a_Func_Def make_dll_as_fun(const Murvo_DL_Func& function, bool is_static) {
    auto def = std::make_unique<a_Func_Def_>();
    def->static_decl = is_static ? ae_key_static : ae_key_instance;
    def->name = insert_symbol(function.name);
    def->is_native = true;
    def->dl_func_ptr = function.addr;
    if (!read_type(function.type, def->type_decl, def->type_decl.array)) {
        refuse(0, "...during function import '%s' (type)...", function.name);
        return nullptr;
    }
    if (!make_dll_arg_list(function, def->arg_list)) {
        refuse(0, "...during function import '%s' (arg_list)...", function.name);
        return nullptr;
    }
    return def;
}

std::unique_ptr<a_Exp_Decl_> make_dll_as_decl(const Murvo_DL_Value& variable, bool is_static) {
    auto decl = std::make_unique<a_Exp_Decl_>();
    decl->is_static = is_static;
    a_Var_Decl_& var = decl->var_decl_list.emplace_back();
    var.name = insert_symbol(variable.name);
    var.addr = variable.static_addr;
    if (!read_type(variable.type, decl->type_decl, var.array)) return nullptr;
    return decl;
}

}  // namespace murvo
