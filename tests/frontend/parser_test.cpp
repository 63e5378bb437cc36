/*
 * Parses small programs and examines the trees, the places of syntax errors and the state that a
 * parse leaves behind. Expressions are compared as outlines, which show grouping by brackets.
 * Since the checker has not run, those outlines have no conversions or meanings. Errors are
 * reported through a shared module, so tests that expect them capture the output around the parse.
 * One test also lowers the thread's stack limit for a while and must put it back before it parses
 * again.
 */
#include <gmock/gmock.h>

#include <utility>

#include "base/murvo_errmsg.h"
#include "base/util_thread.h"
#include "frontend/murvo_parse.h"
#include "outline.h"
#include "support/captured_output.h"
#include "support/files.h"

namespace murvo::test {
namespace {

TEST(Parser, GroupsByPrecedence) {
    // The first case climbs from the loosest operator to the tightest, so each bracket opens
    // inside the one before. "<-" and "->" bind tighter than "=>" and "@=>", which share a level
    // and group from the left. Groups within an argument list are flattened: f((1, 2), 3) has
    // three arguments.
    const std::pair<std::string, const char*> cases[] = {
        {"a || b && c | d ^ e & f == g < h << i + j * k ~ l $ T",
         "(a || (b && (c | (d ^ (e & (f == (g < (h << (i + (j * (k ~ (l $ T))))))))))))"},
        {"a - b - c / d % e >= f != g", "((((a - b) - ((c / d) % e)) >= f) != g)"},
        {"a => b <- c -> d @=> e, f", "((a => ((b <- c) -> d)) @=> e), f"},
        {"a ? b, c : d ? e : f => g", "((a ? (b, c) : (d ? e : f)) => g)"},
        {"-1 :: a.b :: c $ T $ <A.B> @", "(((- ((1 :: a.b) :: c)) $ T) $ A.B)"},
        {"!~++a[1][2]--.b(c)()", "(! (~ (++ (a[1, 2]--).b(c)())))"},
        {"spork ~ f(1) + typeof * new <A.B>[2]", "((spork ~ f(1)) + (typeof (* (new A.B[2]))))"},
        {"1 => static int x, y[4], z[]", "(1 => {int x y[4] z[]})"},
        {"[[1, 2], [3]] @=> <A.B> @ c", "([[1, 2], [3]] @=> {A.B c})"},
        {"f((1, 2), 3), (1, (2, 3)) => f, () => f", "f(1, 2, 3), ((1, 2, 3) => f), (() => f)"},
        {"<<< #(1, 2.0), %(1), \"a\" >>>", "<<<#(1, 2.0), %(1), 'a'>>>"},
    };
    for (const auto& [text, expected] : cases) {
        // Kept in a variable, because last_statement() returns a reference into it.
        const a_Program program = murvo_parse("t", text + ';');
        ASSERT_TRUE(program) << text;
        EXPECT_EQ(outline(last_statement(*program)), expected);
    }
}

TEST(Parser, AcceptsEveryFormOfStatementAndDefinition) {
    const a_Program program = murvo_parse("t", R"(
        ; if (a) if (b) x; else y;
        while (a) {} until (a); do break; while (a); do continue; until (a); repeat (a) return;
        for (;;); for (a; b; c, d) return a, b; spork ~ { a; };
        class A, B {} private class A extends B.C implements D, E { a; fun void f(); class B {} b; }
        public class A implements D extends B {} interface I extends J, K {}
        function static int[][] f(int a, <A.B> @ b[], int c[2]) {} protected pure A @ g(); public void h() {})");
    ASSERT_TRUE(program);
    // The statements that stand together form the first section, and each of the seven definitions
    // is one of its own.
    ASSERT_EQ(program->sections.size(), 8);

    const auto& statements = std::get<a_Stmt_List>(program->sections[0]);
    // A lone semicolon is a null statement, so code that walks the list must allow for it.
    EXPECT_FALSE(statements[0]);
    const auto& outer = statements[1]->as<a_Stmt_If_>();
    // An else belongs to the nearest if, here the inner one.
    EXPECT_FALSE(outer.else_body);
    EXPECT_TRUE(outer.if_body->as<a_Stmt_If_>().else_body);

    const auto& derived = *std::get<a_Class_Def>(program->sections[2]);
    EXPECT_EQ(type_path(derived.ext.extend_id), "B.C");
    // The four are the two expression statements, the function without a body and the nested
    // class.
    EXPECT_EQ(derived.body.size(), 4);
    // The names after an interface's "extends" are not kept as a class to extend.
    EXPECT_TRUE(std::get<a_Class_Def>(program->sections[4])->ext.extend_id.names.empty());
    EXPECT_EQ(std::get<a_Func_Def>(program->sections[5])->type_decl.array->depth, 2);
}

TEST(Parser, ReportsTheFirstTokenThatFitsNoRule) {
    // "¦" stands before the offending token.
    for (std::string text : {"¦",
                             "x ¦= 1;",
                             "¦const int x;",
                             "1 + a ¦b;",
                             "int x ¦+ 1;",
                             "0 => int i, ¦1 => int j;",
                             "int a[1][¦];",
                             "int a[][¦1];",
                             "[¦];",
                             "new A[¦];",
                             "new A¦.b;",
                             "a ? b : int ¦c;",
                             "fun int[¦1] f() {}",
                             "{ ¦fun void f() {} }",
                             "protected ¦class A {}",
                             "¦}",
                             "class A {} ¦else",
                             "interface I ¦implements J {}",
                             "do ; ¦for",
                             "spork ¦f();",
                             "class A implements B extends C ¦implements D {}",
                             "a;\n\n  f(1,¦);\n\n"}) {
        const size_t mark = text.find("¦");
        // The mark takes more than one byte in the source, so it is erased by its size, leaving
        // the text that the parser is to see.
        text.erase(mark, std::string_view("¦").size());
        const std::string before = text.substr(0, mark);
        const CapturedOutput output;
        EXPECT_FALSE(murvo_parse("some/folder/t.mz", text)) << text;
        EXPECT_EQ(output.text(),
                  format("[t.mz]:line(%zu).char(%zu): syntax error\n",
                         size_t(std::ranges::count(before, '\n') + 1), mark - before.rfind('\n')))
            << text;
    }
}

// In the first case the text ends with the block still open, and the place is that of the line end
// after the comment: 38 characters come before it, so column 39. In the fourth the string itself
// is out of place. It starts in column 3, but the report names column 5, where the line ends
// inside it.
TEST(Parser, ReportsAnErrorAfterALineEndInACommentOrAStringAtThatLineEnd) {
    const std::pair<const char*, const char*> cases[] = {
        {"while (true) { 1::samp => now; // tail\n", "line(1).char(39)"},
        {"while (true) {\n /* open\n more\n", "line(3).char(6)"},
        {"while (true) {\n /* a\n b */", "line(2).char(6)"},
        {"1 \"a\nb\";", "line(1).char(5)"},
        {"<<< \"a\nb\"", "line(1).char(7)"},
    };
    for (const auto& [text, place] : cases) {
        const CapturedOutput output;
        EXPECT_FALSE(murvo_parse("t", text)) << text;
        EXPECT_EQ(output.text(), format("[t]:%s: syntax error\n", place)) << text;
    }
}

TEST(Parser, RunningOutOfStackReportsNothing) {
    // The illegal character comes first, so a report of it would show.
    const std::string text = "\\ 1 => int x; " + std::string(200, '(') + "x" + std::string(200, ')') + "; );";
    {
        const CapturedOutput output;
        // Puts the floor 8 KiB below this frame, too little for 200 nested brackets. The old floor
        // is kept so that it can be put back.
        const char* const outer =
            std::exchange(t_stack_floor, static_cast<const char*>(__builtin_frame_address(0)) - (8 << 10));
        EXPECT_THROW(murvo_parse("t", text), OutOfStack);
        // Put back at once, as the parse below needs the room.
        t_stack_floor = outer;
        EXPECT_EQ(output.text(), "");
    }
    // With room, the parse is the ordinary one, with its reports in their order.
    const CapturedOutput output;
    EXPECT_FALSE(murvo_parse("t", text));
    // The last bracket is in column 418: 14 characters of declaration, 401 of brackets and x, then
    // a semicolon and a space come before it.
    EXPECT_EQ(output.text(), "[t]:line(1).char(1): illegal token\n[t]:line(1).char(418): syntax error\n");
}

TEST(Parser, GivesEachNodeTheLineOfTheLastTokenThatItNeeded) {
    const a_Program program = murvo_parse("t", "a\n+\nb\n,\nf(\n1\n)\n,\nint\nx\n;\n");
    const a_Exp_List& list = last_statement(*program);
    const auto& sum = list[0]->as<a_Exp_Binary_>();
    EXPECT_EQ(sum.lhs->line, 2) << "a name that starts an expression might have been a type";
    EXPECT_EQ(sum.rhs->line, 3);
    EXPECT_EQ(sum.line, 4);
    EXPECT_EQ(list[1]->line, 7);
    EXPECT_EQ(list[2]->line, 11);
}

TEST(SourceFiles, AreFoundWithoutTheirExtension) {
    const TempFolder folder;
    write_file("song.mz", ";");
    // This file is there to be passed over: "take.MZ1" counts as having its extension, so none is
    // added and the file is not found.
    write_file("take.MZ1.mz", ";");
    for (const auto& [given, tried, found] : {std::tuple{"song.mz", "song.mz", true},
                                              {"song", "song.mz", true},
                                              {"other", "other.mz", false},
                                              {"take.MZ1", "take.MZ1", false}}) {
        std::string path = given;
        std::FILE* file = open_cat_mz(path);
        EXPECT_EQ(file != nullptr, found) << given;
        // open_cat_mz() changes the path it is given to the one it tried, even when there is no
        // such file.
        EXPECT_EQ(path, tried);
        if (file) std::fclose(file);
    }
}

TEST(Parser, LeavesNoFileNameBehindAfterAReset) {
    murvo_parse("t", ";");
    reset_parse();
    // With "t" forgotten, the message is headed by the program's name instead.
    EM_error2(0, "late");
    EXPECT_STREQ(EM_lasterror(), "[murvo]: late");

    std::vector<std::string_view> tokens{"stale"};
    // A line that parses leaves the vector empty, whatever it held before the call.
    EXPECT_TRUE(SyntaxQuery().parseLine("int x;", tokens));
    EXPECT_TRUE(tokens.empty());
}

}  // namespace
}  // namespace murvo::test
