// The records in which a module of native classes declares itself, and the handle that queries a module.
#pragma once

#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/native_shapes.h"

namespace murvo {

struct Murvo_DL_Query;
using dl_query_fn = bool (*)(Murvo_DL_Query* query);

/// An argument or a variable. A type's name may end in "[]" pairs.
struct Murvo_DL_Value {
    std::string type;
    std::string name;
    bool is_const = false;
    /// The storage of a static variable.
    Slot* static_addr = nullptr;
};

Murvo_DL_Value make_new_arg(std::string_view type, std::string_view name);
Murvo_DL_Value make_new_mvar(std::string_view type, std::string_view name, bool is_const);
Murvo_DL_Value make_new_svar(std::string_view type, std::string_view name, bool is_const, Slot* addr);

struct Murvo_DL_Func {
    void add_arg(std::string_view type, std::string_view name) { args.push_back(make_new_arg(type, name)); }

    std::string type;
    std::string name;
    dl_any_fn addr = nullptr;
    std::vector<Murvo_DL_Value> args;
};

Murvo_DL_Func make_new_mfun(std::string_view type, std::string_view name, dl_mfun_fn function);
Murvo_DL_Func make_new_sfun(std::string_view type, std::string_view name, dl_sfun_fn function);

/// Of a class declared through a query record only the parent, the functions and the static variables reach
/// the language. A class that needs more is declared through murvo_import.h.
struct Murvo_DL_Class {
    std::string name;
    /// Empty for Object.
    std::string parent;
    std::vector<Murvo_DL_Func> ctors;
    std::optional<Murvo_DL_Func> dtor;
    std::vector<Murvo_DL_Func> mfuns;
    std::vector<Murvo_DL_Func> sfuns;
    std::vector<Murvo_DL_Value> mvars;
    std::vector<Murvo_DL_Value> svars;
    dl_tick_fn ugen_tick = nullptr;
    dl_pmsg_fn ugen_pmsg = nullptr;
    std::list<Murvo_DL_Class> classes;
};

// The declaration callbacks. One that is out of place prints a line and does nothing.
void mz_setname(Murvo_DL_Query* query, const char* name);
Murvo_DL_Class* mz_begin_class(Murvo_DL_Query* query, const char* name, const char* parent);
void mz_add_ctor(Murvo_DL_Query* query, dl_ctor_fn ctor);
void mz_add_dtor(Murvo_DL_Query* query, dl_dtor_fn dtor);
void mz_add_mfun(Murvo_DL_Query* query, dl_mfun_fn function, const char* type, const char* name);
void mz_add_sfun(Murvo_DL_Query* query, dl_sfun_fn function, const char* type, const char* name);
void mz_add_mvar(Murvo_DL_Query* query, const char* type, const char* name, bool is_const);
void mz_add_svar(Murvo_DL_Query* query, const char* type, const char* name, bool is_const, Slot* addr);
void mz_add_arg(Murvo_DL_Query* query, const char* type, const char* name);
void mz_add_ugen_func(Murvo_DL_Query* query, dl_tick_fn tick, dl_pmsg_fn pmsg);
/// Accepted, but without effect: a control is a pair of member functions.
void mz_add_ugen_ctrl(Murvo_DL_Query* query, dl_mfun_fn ctrl, dl_mfun_fn cget, const char* type,
                      const char* name);
bool mz_end_class(Murvo_DL_Query* query);

/// What a module's query function fills in. The callbacks are fields because the engine exports none of its
/// functions to a module that is loaded from a file.
struct Murvo_DL_Query {
    Murvo_DL_Query();
    /// Forgets every declaration.
    void clear();

    decltype(&mz_setname) setname = mz_setname;
    decltype(&mz_begin_class) begin_class = mz_begin_class;
    decltype(&mz_add_ctor) add_ctor = mz_add_ctor;
    decltype(&mz_add_dtor) add_dtor = mz_add_dtor;
    decltype(&mz_add_mfun) add_mfun = mz_add_mfun;
    decltype(&mz_add_sfun) add_sfun = mz_add_sfun;
    decltype(&mz_add_mvar) add_mvar = mz_add_mvar;
    decltype(&mz_add_svar) add_svar = mz_add_svar;
    decltype(&mz_add_arg) add_arg = mz_add_arg;
    decltype(&mz_add_ugen_func) add_ugen_func = mz_add_ugen_func;
    decltype(&mz_add_ugen_ctrl) add_ugen_ctrl = mz_add_ugen_ctrl;
    decltype(&mz_end_class) end_class = mz_end_class;

    Murvo_DL_Class* curr_class = nullptr;
    /// The function that the next argument goes to.
    Murvo_DL_Func* curr_func = nullptr;
    std::list<Murvo_DL_Class> classes;
    /// The classes around the open one; null stands for the top level.
    std::vector<Murvo_DL_Class*> stack;
    std::string name = "[noname]";
    /// The audio settings when the record was made.
    uint32_t srate;
    uint32_t bufsize;
};

/// A module, linked in or in a shared library. Errors are kept for `last_error`, not printed.
class Murvo_DLL {
public:
    explicit Murvo_DLL(std::string_view name = {}) : name_(name) {}
    Murvo_DLL(const Murvo_DLL&) = delete;
    ~Murvo_DLL() { unload(); }

    /// Unless `lazy`, these also run the query.
    bool load(dl_query_fn query_function, bool lazy = false);
    bool load(const std::string& path, std::string_view query_symbol, bool lazy = false);
    bool unload();

    /// Runs the module's query function until it has succeeded once. Null on failure.
    const Murvo_DL_Query* query();
    void* get_addr(const std::string& symbol);

    bool good() const { return handle_ || query_function_; }
    const std::string& last_error() const { return last_error_; }
    const std::string& name() const { return name_; }

private:
    void* handle_ = nullptr;
    std::string last_error_;
    std::string file_name_;
    std::string name_;
    std::string query_symbol_;
    bool done_ = false;
    dl_query_fn query_function_ = nullptr;
    Murvo_DL_Query query_;
};

}  // namespace murvo
