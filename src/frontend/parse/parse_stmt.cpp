// The rules for classes, functions and statements.

#include "frontend/parse/parser.h"

namespace murvo {
namespace {

// Maps a token to the keyword that can open a function definition. An empty result also tells
// section() that the token does not end a run of statements.
std::optional<ae_Keyword> definition_keyword(TokenKind kind) {
    switch (kind) {
    case TokenKind::Function: return ae_key_func;
    case TokenKind::Public: return ae_key_public;
    case TokenKind::Protected: return ae_key_protected;
    case TokenKind::Private: return ae_key_private;
    default: return std::nullopt;
    }
}

}  // namespace

a_Section_ Parser::section() {
    const auto at_class = [this] { return at(Class) || at(Interface); };
    // A class with no access keyword in front of it counts as private.
    if (at_class()) return class_def(ae_key_private);
    if (const auto keyword = definition_keyword(peek().kind)) {
        advance();
        // The keyword is consumed before it is known what follows it. Public and private can lead
        // to a class or a function, while the other two always lead to func_def().
        if ((keyword == ae_key_public || keyword == ae_key_private) && at_class()) return class_def(*keyword);
        return func_def(*keyword);
    }
    a_Stmt_List statements;
    // The first statement is parsed before any test, so a section consumes at least one token or
    // throws. The loops in program() and class_def() rely on this to make progress, and a class
    // body left open ends in an Error.
    do {
        statements.push_back(stmt());
    } while (!at(End) && !at(BraceClose) && !at_class() && !definition_keyword(peek().kind));
    return statements;
}

a_Class_Def Parser::class_def(ae_Keyword access) {
    const Nested nested(*this);
    auto def = std::make_unique<a_Class_Def_>();
    def->decl = access;
    // Must be read before advance() drops the Class or Interface token.
    def->iface = at(Interface);
    advance();
    def->name = id_list(Comma);
    class_ext(*def);
    expect(BraceOpen);
    while (!accept(BraceClose)) def->body.push_back(section());
    return complete(std::move(def));
}

// An interface puts the names after `extends` into impl_list and leaves extend_id alone. A class
// takes `implements` and `extends` in either order, so `class A extends B implements C` and `class
// A implements C extends B` fill the same fields.
void Parser::class_ext(a_Class_Def_& def) {
    a_Class_Ext_& ext = def.ext;
    if (accept(def.iface ? Extends : Implements)) ext.impl_list = id_list(Comma);
    if (!def.iface && accept(Extends)) {
        ext.extend_id = id_list(Dot);
        // A list filled before `extends` keeps a second `implements` from being accepted here, and
        // that token then fails at the brace class_def() expects.
        if (ext.impl_list.names.empty() && accept(Implements)) ext.impl_list = id_list(Comma);
    }
    ext.line = EM_lineNum;
}

a_Func_Def Parser::func_def(ae_Keyword keyword) {
    auto def = std::make_unique<a_Func_Def_>();
    def->func_decl = keyword;
    def->static_decl = accept(Static) ? ae_key_static : accept(Pure) ? ae_key_pure : ae_key_instance;
    type_decl(def->type_decl);
    // The array exists just when brackets were written, which is how resolve_return_type()
    // recognises an array result.
    if (at(BracketOpen)) empty_sub(def->type_decl.array.emplace());
    def->name = name();
    def->arg_list = arg_list();
    // A semicolon in place of the body leaves code null, and ScanWalk::function_body() passes a
    // null body.
    if (!accept(Semicolon)) def->code = code_stmt();
    return complete(std::move(def));
}

std::vector<a_Arg_> Parser::arg_list() {
    std::vector<a_Arg_> args;
    expect(ParenOpen);
    if (accept(ParenClose)) return args;
    do {
        a_Arg_& arg = args.emplace_back();
        type_decl(arg.type_decl);
        var_decl(arg.var_decl);
    } while (accept(Comma));
    expect(ParenClose);
    // Set after the closing parenthesis, so the arguments of a list spread over several lines all
    // report the line reached at its end.
    for (a_Arg_& arg : args) arg.line = EM_lineNum;
    return args;
}

/// A statement that holds statements is one level deeper than the statement around it.
a_Stmt Parser::stmt() {
    switch (peek().kind) {
    case BraceOpen:
    case If:
    case While:
    case Until:
    case Repeat:
    case Do:
    case For: {
        const Nested nested(*this);
        return compound_stmt();
    }
    default: return simple_stmt();
    }
}

a_Stmt Parser::compound_stmt() {
    if (at(BraceOpen)) return code_stmt();
    if (accept(If)) return if_stmt();
    if (accept(While)) return loop_stmt<a_Stmt_While_>();
    if (accept(Until)) return loop_stmt<a_Stmt_Until_>();
    if (accept(Repeat)) return loop_stmt<a_Stmt_Loop_>();
    if (accept(Do)) return do_stmt();
    expect(For);
    return for_stmt();
}

/// The braces around the body of a compound statement add no level to the statement's own.
a_Stmt Parser::body_stmt() {
    // An unbraced body goes through stmt() and can open a level itself: `while (a) if (b) c;` and
    // `while (a) { if (b) c; }` are both two levels deep.
    return at(BraceOpen) ? code_stmt() : stmt();
}

a_Stmt Parser::simple_stmt() {
    if (accept(Return)) return return_stmt();

    a_Stmt jump;
    if (accept(Break)) {
        jump = std::make_unique<a_Stmt_Break_>();
    } else if (accept(Continue)) {
        jump = std::make_unique<a_Stmt_Continue_>();
    } else {
        return exp_stmt();
    }
    expect(Semicolon);
    return complete(std::move(jump));
}

a_Stmt Parser::exp_stmt() {
    // A lone semicolon becomes a null statement, so whoever walks a statement list must expect
    // null entries.
    if (accept(Semicolon)) return nullptr;
    auto node = std::make_unique<a_Stmt_Exp_>();
    exp_list(node->exp_list);
    expect(Semicolon);
    return complete(std::move(node));
}

/// Each `else if` adds a branch to the chain, which is no deeper for it.
a_Stmt Parser::if_stmt() {
    a_Stmt chain;
    std::vector<a_Stmt_If_*> branches;
    // The place pointer names the slot for the next branch: first chain, then the else_body of the
    // latest branch. For `if (a) x; else if (b) y; else z;` the second branch lands in the first
    // one's else_body, and z in the second's.
    for (a_Stmt* place = &chain;; place = &branches.back()->else_body) {
        auto branch = std::make_unique<a_Stmt_If_>();
        // The raw pointer is taken before the move and stays valid, because the chain keeps the
        // node alive on the heap.
        branches.push_back(branch.get());
        *place = std::move(branch);
        branches.back()->cond = condition();
        branches.back()->if_body = body_stmt();
        if (!accept(Else)) break;
        if (!accept(If)) {
            branches.back()->else_body = body_stmt();
            break;
        }
    }
    // Done after the last body and the look for a further `else`, so all branches of a chain carry
    // the same line.
    for (a_Stmt_If_* branch : branches) branch->line = EM_lineNum;
    return chain;
}

template <class Loop>
a_Stmt Parser::loop_stmt() {
    auto node = std::make_unique<Loop>();
    node->cond = condition();
    node->body = body_stmt();
    return complete(std::move(node));
}

a_Stmt Parser::do_stmt() {
    // The body comes before the word that decides between a while and an until node, so it is held
    // here until the node exists.
    a_Stmt body = body_stmt();
    std::unique_ptr<a_Stmt_Conditional_Loop_> node;
    if (accept(While)) {
        node = std::make_unique<a_Stmt_While_>();
    } else {
        expect(Until);
        node = std::make_unique<a_Stmt_Until_>();
    }
    node->is_do = true;
    node->body = std::move(body);
    node->cond = condition();
    expect(Semicolon);
    return complete(std::move(node));
}

a_Stmt Parser::for_stmt() {
    auto node = std::make_unique<a_Stmt_For_>();
    expect(ParenOpen);
    // exp_stmt() consumes the first semicolon itself. In `for (;;)` c1 and c2 stay null and c3
    // stays empty.
    node->c1 = exp_stmt();
    if (!at(Semicolon)) node->c2 = list_as_operand();
    expect(Semicolon);
    if (!at(ParenClose)) exp_list(node->c3);
    expect(ParenClose);
    node->body = body_stmt();
    return complete(std::move(node));
}

a_Stmt Parser::return_stmt() {
    auto node = std::make_unique<a_Stmt_Return_>();
    if (!at(Semicolon)) node->val = list_as_operand();
    expect(Semicolon);
    return complete(std::move(node));
}

// Opens no level of nesting itself: within a statement the level belongs to stmt(), and the braces
// of a function body add none.
std::unique_ptr<a_Stmt_Code_> Parser::code_stmt() {
    auto node = std::make_unique<a_Stmt_Code_>();
    expect(BraceOpen);
    while (!accept(BraceClose)) node->stmt_list.push_back(stmt());
    return complete(std::move(node));
}

a_Exp Parser::condition() {
    expect(ParenOpen);
    a_Exp cond = list_as_operand();
    expect(ParenClose);
    return cond;
}

}  // namespace murvo
