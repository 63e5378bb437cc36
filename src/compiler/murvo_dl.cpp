#include "compiler/murvo_dl.h"

#include <dlfcn.h>

#include <cassert>

#include "base/murvo_errmsg.h"
#include "base/sample_rate.h"

namespace murvo {
namespace {

template <class Shape>
Murvo_DL_Func make_function(std::string_view type, std::string_view name, Shape function) {
    return {std::string(type), std::string(name), reinterpret_cast<dl_any_fn>(function), {}};
}

/// The open class, or null after an error line.
Murvo_DL_Class* open_class(const Murvo_DL_Query* query, const char* callback) {
    if (!query->curr_class) EM_error2(0, "class import: %s invoked without begin_class...", callback);
    return query->curr_class;
}

void add_function(Murvo_DL_Query* query, const char* callback,
                  std::vector<Murvo_DL_Func> Murvo_DL_Class::*list, Murvo_DL_Func function) {
    if (Murvo_DL_Class* open = open_class(query, callback)) {
        query->curr_func = &(open->*list).emplace_back(std::move(function));
    }
}

void add_variable(Murvo_DL_Query* query, const char* callback,
                  std::vector<Murvo_DL_Value> Murvo_DL_Class::*list, Murvo_DL_Value variable) {
    if (Murvo_DL_Class* open = open_class(query, callback)) {
        (open->*list).push_back(std::move(variable));
        query->curr_func = nullptr;
    }
}

}  // namespace

Murvo_DL_Value make_new_arg(std::string_view type, std::string_view name) {
    return make_new_mvar(type, name, false);
}

Murvo_DL_Value make_new_mvar(std::string_view type, std::string_view name, bool is_const) {
    return make_new_svar(type, name, is_const, nullptr);
}

Murvo_DL_Value make_new_svar(std::string_view type, std::string_view name, bool is_const, Slot* addr) {
    return {std::string(type), std::string(name), is_const, addr};
}

Murvo_DL_Func make_new_mfun(std::string_view type, std::string_view name, dl_mfun_fn function) {
    return make_function(type, name, function);
}

Murvo_DL_Func make_new_sfun(std::string_view type, std::string_view name, dl_sfun_fn function) {
    return make_function(type, name, function);
}

void mz_setname(Murvo_DL_Query* query, const char* name) {
    query->name = name;
}

Murvo_DL_Class* mz_begin_class(Murvo_DL_Query* query, const char* name, const char* parent) {
    Murvo_DL_Class& record = (query->curr_class ? query->curr_class->classes : query->classes).emplace_back();
    record.name = name;
    record.parent = parent ? parent : "";
    query->stack.push_back(query->curr_class);
    query->curr_func = nullptr;
    return query->curr_class = &record;
}

void mz_add_ctor(Murvo_DL_Query* query, dl_ctor_fn ctor) {
    add_function(query, "add_ctor", &Murvo_DL_Class::ctors, make_function("void", "[ctor]", ctor));
}

void mz_add_dtor(Murvo_DL_Query* query, dl_dtor_fn dtor) {
    Murvo_DL_Class* open = open_class(query, "add_dtor");
    if (!open) return;
    if (open->dtor) return EM_error2(0, "class import: multiple dtor added ...");
    open->dtor = make_function("void", "[dtor]", dtor);
    query->curr_func = nullptr;
}

void mz_add_mfun(Murvo_DL_Query* query, dl_mfun_fn function, const char* type, const char* name) {
    add_function(query, "add_mfun", &Murvo_DL_Class::mfuns, make_new_mfun(type, name, function));
}

void mz_add_sfun(Murvo_DL_Query* query, dl_sfun_fn function, const char* type, const char* name) {
    add_function(query, "add_sfun", &Murvo_DL_Class::sfuns, make_new_sfun(type, name, function));
}

void mz_add_mvar(Murvo_DL_Query* query, const char* type, const char* name, bool is_const) {
    add_variable(query, "add_mvar", &Murvo_DL_Class::mvars, make_new_mvar(type, name, is_const));
}

void mz_add_svar(Murvo_DL_Query* query, const char* type, const char* name, bool is_const, Slot* addr) {
    add_variable(query, "add_svar", &Murvo_DL_Class::svars, make_new_svar(type, name, is_const, addr));
}

void mz_add_arg(Murvo_DL_Query* query, const char* type, const char* name) {
    if (!open_class(query, "add_arg")) return;
    if (!query->curr_func) {
        return EM_error2(0, "class import: add_arg can only follow 'ctor', 'mfun', 'sfun', 'arg'...");
    }
    query->curr_func->add_arg(type, name);
}

void mz_add_ugen_func(Murvo_DL_Query* query, dl_tick_fn tick, dl_pmsg_fn pmsg) {
    Murvo_DL_Class* open = open_class(query, "add_ugen_func");
    if (!open) return;
    if (tick && open->ugen_tick) return EM_error2(0, "class import: ugen_tick already defined...");
    if (pmsg && open->ugen_pmsg) return EM_error2(0, "class import: ugen_pmsg already defined...");
    if (tick) open->ugen_tick = tick;
    if (pmsg) open->ugen_pmsg = pmsg;
    query->curr_func = nullptr;
}

void mz_add_ugen_ctrl(Murvo_DL_Query* query, dl_mfun_fn, dl_mfun_fn, const char*, const char*) {
    if (open_class(query, "add_ugen_ctrl")) query->curr_func = nullptr;
}

bool mz_end_class(Murvo_DL_Query* query) {
    if (!open_class(query, "end_class")) return false;
    assert(!query->stack.empty());
    query->curr_class = query->stack.back();
    query->stack.pop_back();
    return true;
}

Murvo_DL_Query::Murvo_DL_Query() : srate(static_cast<uint32_t>(g_srate)), bufsize(g_buffer_size) {}

void Murvo_DL_Query::clear() {
    name = "[noname]";
    classes.clear();
    // A query that failed may have left these pointing into the records.
    curr_class = nullptr;
    curr_func = nullptr;
    stack.clear();
}

bool Murvo_DLL::load(dl_query_fn query_function, bool lazy) {
    query_function_ = query_function;
    query_symbol_ = "mz_query";
    done_ = false;
    return lazy || query();
}

bool Murvo_DLL::load(const std::string& path, std::string_view query_symbol, bool lazy) {
    void* opened = dlopen(path.c_str(), lazy ? RTLD_LAZY : RTLD_NOW);
    if (!opened) {
        last_error_ = dlerror();
        return false;
    }
    if (good()) unload();
    handle_ = opened;
    file_name_ = path;
    query_symbol_ = query_symbol;
    done_ = false;
    return lazy || query();
}

bool Murvo_DLL::unload() {
    if (!good()) {
        last_error_ = "cannot unload dynamic library - nothing open...";
        return false;
    }
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
    query_function_ = nullptr;
    return true;
}

const Murvo_DL_Query* Murvo_DLL::query() {
    const auto fail = [this](std::string reason) {
        last_error_ = std::move(reason);
        return nullptr;
    };
    if (!good()) return fail("dynamic link library not loaded for query...");
    if (done_) return &query_;

    for (const char* prefix : {"", "_"}) {
        if (!query_function_)
            query_function_ = reinterpret_cast<dl_query_fn>(get_addr(prefix + query_symbol_));
    }
    if (!query_function_) return fail("no query function found in dll '" + file_name_ + "'");
    query_.clear();
    done_ = query_function_(&query_);
    return done_ ? &query_ : fail("unsuccessful query in dll '" + file_name_ + "'");
}

void* Murvo_DLL::get_addr(const std::string& symbol) {
    if (handle_) return dlsym(handle_, symbol.c_str());
    last_error_ = "cannot find addr from dynamic library - nothing open...";
    return nullptr;
}

}  // namespace murvo
