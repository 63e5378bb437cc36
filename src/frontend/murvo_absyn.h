// The syntax tree: what the parser builds, the passes annotate and the emitter reads.
//
// A node owns its children. Fields under "checked" are filled in by the passes, and after them this holds:
//  - An `a_Exp` leaves exactly one value, whose type is neither void nor that of a function or a class name.
//    The exceptions are noted where they can occur.
//  - No `a_Exp_Group_` is left.
//  - `emit_var` is set only on a variable's name, a member variable, an array element, the declaration of one
//    variable, a component of a pair or a conditional; in the last two it is set on the pair or on both
//    branches as well.
#pragma once

#include <array>
#include <cassert>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/util_thread.h"
#include "frontend/murvo_operator.h"
#include "frontend/murvo_type.h"

namespace murvo {

/// The most levels of nesting that a text may have (brackets, blocks, statements in statements, classes,
/// prefix operators and conditionals), and the most ancestors that a class may have. The passes recurse over
/// these on the compiler's own stack. Chains are not nesting: operators that group to the left, member
/// accesses, calls and subscripts one after another, `else if` and lists are walked in loops, at any length.
inline constexpr int kMaxDepth = 1000;

/// The root of a family of records, each of which names its own `kType`.
template <class Tag>
struct a_Node_ {
    virtual ~a_Node_() = default;

    template <class Record>
    Record& as() {
        assert(s_type == Record::kType);
        return static_cast<Record&>(*this);
    }
    template <class Record>
    const Record& as() const {
        assert(s_type == Record::kType);
        return static_cast<const Record&>(*this);
    }
    /// Null when the node is of another kind.
    template <class Record>
    Record* try_as() {
        return s_type == Record::kType ? &as<Record>() : nullptr;
    }
    template <class Record>
    const Record* try_as() const {
        return s_type == Record::kType ? &as<Record>() : nullptr;
    }

    Tag s_type{};
    /// The line of the last token that the parser had read when the construct was complete.
    int line = 0;
};

/// The base of the one record of kind `type`.
template <class Family, auto type>
struct a_Record_ : Family {
    static constexpr auto kType = type;
    a_Record_() { this->s_type = type; }
};

// ---- Expressions ----

enum ae_Exp_Type {
    ae_exp_binary,
    ae_exp_unary,
    ae_exp_cast,
    ae_exp_postfix,
    ae_exp_dur,
    ae_exp_primary,
    ae_exp_array,
    ae_exp_func_call,
    ae_exp_dot_member,
    ae_exp_if,
    ae_exp_decl,
    ae_exp_group,
};

/// Whether an expression denotes storage that can be assigned.
enum ae_Exp_Meta : uint8_t { ae_meta_value, ae_meta_var };

struct a_Exp_ : a_Node_<ae_Exp_Type> {
    /// The type after the implicit conversion.
    Murvo_Type* result_type() const { return cast_to ? cast_to : type; }

    ae_Exp_Meta s_meta = ae_meta_value;
    // Checked:
    /// The expression yields the address of its storage, not the value.
    bool emit_var = false;
    Murvo_Type* type = nullptr;
    /// The implicit conversion, if any.
    Murvo_Type* cast_to = nullptr;
};
/// Frees a chain of nodes one link after another, so that a long chain does not recurse: an expression
/// through the operand that its chain goes on by, an `if` through its `else` branch.
template <class Node>
struct Free_Chain {
    Free_Chain() = default;
    template <class Record>
    Free_Chain(std::default_delete<Record>) {}
    void operator()(Node* node) const;
};
using a_Exp = std::unique_ptr<a_Exp_, Free_Chain<a_Exp_>>;
using a_Exp_List = std::vector<a_Exp>;

// ---- Statements ----

enum ae_Stmt_Type {
    ae_stmt_exp,
    ae_stmt_while,
    ae_stmt_until,
    ae_stmt_for,
    ae_stmt_loop,
    ae_stmt_if,
    ae_stmt_code,
    ae_stmt_switch,
    ae_stmt_break,
    ae_stmt_continue,
    ae_stmt_return,
    ae_stmt_case,
    ae_stmt_label,
};

using a_Stmt_ = a_Node_<ae_Stmt_Type>;
/// Null for the empty statement, wherever it stands.
using a_Stmt = std::unique_ptr<a_Stmt_, Free_Chain<a_Stmt_>>;
using a_Stmt_List = std::vector<a_Stmt>;

// ---- Names, brackets and declared types ----

/// A dotted path or a list of names.
struct a_Id_List_ {
    std::vector<S_Symbol> names;
    int line = 0;
};

enum ae_Array_Error { ae_array_ok, ae_array_inner_list, ae_array_partly_empty };

/// Bracket pairs that follow each other: subscripts, sizes, empty pairs or the elements of a literal.
struct a_Array_Sub_ {
    uint32_t depth = 0;
    /// Empty for "[]". In checked subscripts and sizes, one for each pair.
    a_Exp_List exp_list;
    ae_Array_Error err_num = ae_array_ok;
    int err_pos = 0;
    int line = 0;
};

struct a_Type_Decl_ {
    a_Id_List_ id_list;
    /// The empty brackets of a return type.
    std::optional<a_Array_Sub_> array;
    /// Written with "@".
    bool ref = false;
    int line = 0;
};

struct a_Var_Decl_ {
    S_Symbol name = nullptr;
    std::optional<a_Array_Sub_> array;
    /// The storage of a native class's static variable.
    Slot* addr = nullptr;
    int line = 0;
    // Checked:
    Murvo_Value* value = nullptr;
    /// No object is made for the variable, nor for the elements of its array.
    bool is_ref = false;

    /// Whether running the declaration makes an object, or an array of the given sizes.
    bool instantiated() const { return array ? !array->exp_list.empty() : !is_ref && isobj(value->type); }
};

// ---- The kinds of expression ----

enum class BinaryMeaning : uint8_t {
    Operator,        ///< Arithmetic, logic or comparison, by `op` and the operands' result types.
    Assign,          ///< `=>` or `@=>`; `rhs` is an address.
    CompoundAssign,  ///< `+=>` and its family; `rhs` is an address.
    Call,            ///< `mz_func` with `args`; `lhs` is null and `rhs` names the function, as in a call.
    Link,
    AnalysisLink,
    Unlink,
    AdvanceBy,    ///< `lhs` is a duration and `rhs` is `now`.
    AdvanceTo,    ///< `lhs` is a time and `rhs` is `now`.
    WaitOnEvent,  ///< `lhs` is an event and `rhs` is `now`.
    StreamRead,   ///< `rhs` is the address of an int, a float or a string.
    StreamWrite,  ///< `rhs` is an int, a float or a string.
    Append,       ///< The result type of `rhs` fits that of `lhs` less one dimension.
};

struct a_Exp_Binary_ : a_Record_<a_Exp_, ae_exp_binary> {
    a_Exp lhs;
    ae_Operator op = ae_op_none;
    a_Exp rhs;
    // Checked:
    BinaryMeaning meaning = BinaryMeaning::Operator;
    Murvo_Func* mz_func = nullptr;
    a_Exp_List args;
};

struct a_Exp_Unary_ : a_Record_<a_Exp_, ae_exp_unary> {
    ae_Operator op = ae_op_none;
    /// The operand; of a spork, a call of any result type. Null for `new`.
    a_Exp exp;
    /// What `new` makes. With `ref`, the elements of the array stay null.
    a_Type_Decl_ type_decl;
    std::optional<a_Array_Sub_> array;
    /// A block after "spork ~", which the checker refuses.
    a_Stmt code;
};

struct a_Exp_Cast_ : a_Record_<a_Exp_, ae_exp_cast> {
    a_Exp exp;
    a_Type_Decl_ type_decl;
};

struct a_Exp_Postfix_ : a_Record_<a_Exp_, ae_exp_postfix> {
    a_Exp exp;
    ae_Operator op = ae_op_none;
};

struct a_Exp_Dur_ : a_Record_<a_Exp_, ae_exp_dur> {
    /// An int has `cast_to` float.
    a_Exp base;
    a_Exp unit;
};

enum ae_Primary_Type {
    ae_primary_var,
    ae_primary_num,
    ae_primary_float,
    ae_primary_str,
    ae_primary_array,
    ae_primary_hack = 6,  ///< The debug print.
    ae_primary_complex,
    ae_primary_polar,
    ae_primary_nil,  ///< "()", which is void.
};

struct a_Exp_Primary_ : a_Record_<a_Exp_, ae_exp_primary> {
    ae_Primary_Type p_type = ae_primary_nil;
    S_Symbol var = nullptr;
    /// A literal's value, or that of a checked name which means a constant.
    int32_t num = 0;
    double fnum = 0;
    /// The checker decodes the escapes.
    std::string str;
    /// The elements of an array literal.
    a_Array_Sub_ array;
    /// The two components of a pair, or the items of a print, which may be void. A print of one item has that
    /// item's value; a print of several occurs only in a statement's own list.
    a_Exp_List exp_list;
    // Checked, for a name:
    NameMeaning meaning = NameMeaning::Variable;
    /// Null for the keywords `now`, `this`, `me`, `dac`, `adc` and `blackhole`.
    Murvo_Value* value = nullptr;
};

struct a_Exp_Array_ : a_Record_<a_Exp_, ae_exp_array> {
    a_Exp base;
    a_Array_Sub_ indices;
};

struct a_Exp_Func_Call_ : a_Record_<a_Exp_, ae_exp_func_call> {
    /// Once checked, a name or a member access. The object of a member function is `this` or the access's
    /// base.
    a_Exp func;
    a_Exp_List args;
    // Checked:
    Murvo_Func* mz_func = nullptr;
};

struct a_Exp_Dot_Member_ : a_Record_<a_Exp_, ae_exp_dot_member> {
    /// May name a class if the member is static.
    a_Exp base;
    S_Symbol name = nullptr;
    // Checked:
    Murvo_Type* t_base = nullptr;
    /// Null for a component of a pair.
    Murvo_Value* value = nullptr;
    /// Of a pair: 0 for `re` and `mag`, 1 for `im` and `phase`.
    uint32_t component = 0;
};

struct a_Exp_If_ : a_Record_<a_Exp_, ae_exp_if> {
    a_Exp cond;
    /// Both may be void.
    a_Exp if_exp;
    a_Exp else_exp;
};

struct a_Exp_Decl_ : a_Record_<a_Exp_, ae_exp_decl> {
    a_Type_Decl_ type_decl;
    /// Several only in a statement's own list.
    std::vector<a_Var_Decl_> var_decl_list;
    bool is_static = false;
    // Checked:
    /// The named type, without any variable's brackets.
    Murvo_Type* resolved_type = nullptr;
};

/// A list where the grammar has one operand. Only `=>` can take it, as the arguments of a call.
struct a_Exp_Group_ : a_Record_<a_Exp_, ae_exp_group> {
    a_Exp_List exp_list;
};

// ---- The kinds of statement ----

struct a_Stmt_Exp_ : a_Record_<a_Stmt_, ae_stmt_exp> {
    /// The values are dropped, so any may be void.
    a_Exp_List exp_list;
};

/// What `while` and `until` share.
struct a_Stmt_Conditional_Loop_ : a_Stmt_ {
    bool is_do = false;
    a_Exp cond;
    a_Stmt body;
};
using a_Stmt_While_ = a_Record_<a_Stmt_Conditional_Loop_, ae_stmt_while>;
using a_Stmt_Until_ = a_Record_<a_Stmt_Conditional_Loop_, ae_stmt_until>;

struct a_Stmt_For_ : a_Record_<a_Stmt_, ae_stmt_for> {
    a_Stmt c1;
    /// Null is always true.
    a_Exp c2;
    /// Like a statement's own list.
    a_Exp_List c3;
    a_Stmt body;
};

/// `repeat`.
struct a_Stmt_Loop_ : a_Record_<a_Stmt_, ae_stmt_loop> {
    a_Exp cond;
    a_Stmt body;
};

struct a_Stmt_If_ : a_Record_<a_Stmt_, ae_stmt_if> {
    a_Exp cond;
    a_Stmt if_body;
    a_Stmt else_body;
};

struct a_Stmt_Code_ : a_Record_<a_Stmt_, ae_stmt_code> {
    a_Stmt_List stmt_list;
};

using a_Stmt_Break_ = a_Record_<a_Stmt_, ae_stmt_break>;
using a_Stmt_Continue_ = a_Record_<a_Stmt_, ae_stmt_continue>;

struct a_Stmt_Return_ : a_Record_<a_Stmt_, ae_stmt_return> {
    /// In a void function, null or void.
    a_Exp val;
};

// The grammar has no rule for these three yet, and the passes refuse them.
struct a_Stmt_Switch_ : a_Record_<a_Stmt_, ae_stmt_switch> {
    a_Exp val;
};
struct a_Stmt_Case_ : a_Record_<a_Stmt_, ae_stmt_case> {
    a_Exp exp;
};
struct a_Stmt_Label_ : a_Record_<a_Stmt_, ae_stmt_label> {
    S_Symbol name = nullptr;
};

// ---- Functions, classes and programs ----

enum ae_Keyword {
    ae_key_func = 2,
    ae_key_public,
    ae_key_protected,
    ae_key_private,
    ae_key_static,
    ae_key_instance,
    ae_key_pure,
};

struct a_Arg_ {
    a_Type_Decl_ type_decl;
    a_Var_Decl_ var_decl;
    int line = 0;
    // Checked:
    Murvo_Type* type = nullptr;
};

struct a_Func_Def_ {
    ae_Keyword func_decl = ae_key_func;
    ae_Keyword static_decl = ae_key_instance;
    a_Type_Decl_ type_decl;
    S_Symbol name = nullptr;
    std::vector<a_Arg_> arg_list;
    /// Null for a native function, a pure one and one of an interface, and once its code has been emitted.
    std::unique_ptr<a_Stmt_Code_> code;
    bool is_native = false;
    dl_any_fn dl_func_ptr = nullptr;
    int line = 0;
    // Checked:
    Murvo_Type* ret_type = nullptr;
    Murvo_Func* mz_func = nullptr;
    /// Bytes of the arguments, `this` included.
    uint32_t stack_depth = 0;
};

using a_Func_Def = std::unique_ptr<a_Func_Def_>;
using a_Class_Def = std::unique_ptr<a_Class_Def_>;
using a_Section_ = std::variant<a_Stmt_List, a_Func_Def, a_Class_Def>;

struct a_Class_Ext_ {
    /// The parent's path; without names where none is given.
    a_Id_List_ extend_id;
    a_Id_List_ impl_list;
    int line = 0;
};

struct a_Class_Def_ {
    /// Frees the classes inside one after another: a kept tree may be freed on a thread with a small stack.
    ~a_Class_Def_();

    ae_Keyword decl = ae_key_private;
    /// Only the first name counts.
    a_Id_List_ name;
    a_Class_Ext_ ext;
    std::vector<a_Section_> body;
    bool iface = false;
    int line = 0;
    // Checked:
    Murvo_Type* type = nullptr;
    /// The namespace that receives the class.
    Murvo_Namespace* home = nullptr;
};

struct a_Program_ {
    std::vector<a_Section_> sections;
};
using a_Program = std::unique_ptr<a_Program_>;

/// Which sections of a program a pass handles.
enum te_HowMuch : int { te_do_all, te_do_classes_only, te_do_no_classes };

const char* howmuch2str(te_HowMuch how_much);

/// Hands each selected section to the function for its kind, until one returns false. Every pass recurses
/// through here into the classes that a class holds, so this is where their depth meets the stack's floor.
template <class Sections, class OnStatements, class OnFunction, class OnClass>
bool for_each_section(Sections& sections, te_HowMuch how_much, OnStatements on_statements,
                      OnFunction on_function, OnClass on_class) {
    check_stack();
    for (auto& section : sections) {
        if (auto* class_def = std::get_if<a_Class_Def>(&section)) {
            if (how_much != te_do_no_classes && !on_class(**class_def)) return false;
        } else if (how_much != te_do_classes_only) {
            auto* func_def = std::get_if<a_Func_Def>(&section);
            if (!(func_def ? on_function(**func_def) : on_statements(std::get<a_Stmt_List>(section))))
                return false;
        }
    }
    return true;
}

/// Reports what the parser found wrong with the brackets, if anything.
bool verify_array(const a_Array_Sub_& array);

/// The operand through which a chain goes on: the first operand of a binary operator, a cast, a duration or a
/// postfix operator, the base of a member access or a subscript, or what a call calls. Once the checker has
/// made a binary expression a call, its chain goes on through the call's only argument. Null for the other
/// kinds of expression, and where a chain ends.
a_Exp* chain_link(a_Exp_& exp);

/// Walks a chain without recursion. `enter` runs on each link from the outermost inwards and returns the
/// next link, or nothing where the chain ends, the last link having been dealt with whole. Then `leave` runs
/// on each of the others from the innermost outwards. A link stays where it is while the walk lasts, so one
/// link may point into another.
template <class Link, class Enter, class Leave>
void walk_chain(Link outermost, Enter enter, Leave leave) {
    std::optional<Link> next = enter(outermost);
    if (!next) return;
    // Most chains are short, and take no memory of their own.
    constexpr size_t kNear = 8;
    std::array<std::optional<Link>, kNear> near;
    std::optional<std::deque<Link>> far;
    size_t count = 0;
    const auto link = [&](size_t index) -> Link& {
        return index < kNear ? *near[index] : (*far)[index - kNear];
    };
    do {
        if (count < kNear) {
            near[count].emplace(std::move(*next));
        } else {
            if (!far) far.emplace();
            far->push_back(std::move(*next));
        }
        next = enter(link(count++));
    } while (next);
    for (size_t index = count - 1; index-- > 0;) leave(link(index));
    leave(outermost);
}

}  // namespace murvo
