// What the checker accepts, and what it tells the emitter.

#include "checker_fixture.h"
#include "outline.h"

namespace murvo::test {
namespace {

using testing::ElementsAre;

class Checker : public CheckerFixture {
protected:
    // text is an expression without its semicolon, and type is that of the first expression in its
    // list.
    struct Typed {
        std::string text;
        const char* outline;
        const char* type;
    };

    // The declarations are checked afresh together with each case, so cases cannot affect one
    // another. A case that is refused ends the loop, since there is no tree to outline.
    void expect_typed(const std::string& declarations, std::initializer_list<Typed> cases) {
        for (const Typed& typed : cases) {
            const Murvo_Context* context = check(declarations + typed.text + ';');
            ASSERT_TRUE(context) << typed.text << '\n' << output.text();
            const a_Exp_List& list = last_statement(*context->parse_tree);
            EXPECT_EQ(outline(list), typed.outline);
            EXPECT_EQ(list.front()->type->str(), typed.type) << typed.text;
        }
    }

    // The class must have been declared by an earlier check(), as the result of the lookup is
    // dereferenced at once.
    const Murvo_Type& global_type(const char* name) {
        return *env.global()->lookup_type(name, Climb::Members);
    }
};

// An int beside a float, dur, complex or polar is converted, whichever side it is on: i * d / i
// converts both ints. Beside a string, an Object is converted to string but an int or float is
// left as it is, and comparing a string with an Object converts neither. With a compound
// assignment the left side is converted to the type of the target, which is marked "&" because its
// address is needed.
TEST_F(Checker, ConvertsTheOperandsOfArithmetic) {
    expect_typed("int i; float f; dur d; time t; complex c; polar p; string s; Object o;",
                 {
                     {"i + f", "(i:float + f)", "float"},
                     {"f % i", "(f % i:float)", "float"},
                     {"i * c", "(i:complex * c)", "complex"},
                     {"p - f", "(p - f:polar)", "polar"},
                     {"i == f", "(i:float == f)", "int"},
                     {"i * d / i", "((i:float * d) / i:float)", "dur"},
                     {"d + t - t", "((d + t) - t)", "dur"},
                     {"t / d", "(t / d)", "float"},
                     {"t % d", "(t % d)", "dur"},
                     {"i::d", "(i:float :: d)", "dur"},
                     {"i + s + f + o", "(((i + s) + f) + o:string)", "string"},
                     {"o + s", "(o:string + s)", "string"},
                     {"s == o && i << 2", "((s == o) && (i << 2))", "int"},
                     {"#(1, f)", "#(1:float, f)", "complex"},
                     {"i $ polar $ complex", "((i $ polar) $ complex)", "complex"},
                     {"i +=> f", "(i:float +=> &f)", "float"},
                     {"f *=> p", "(f:polar *=> &p)", "polar"},
                     {"d -=> t", "(d -=> &t)", "time"},
                     {"o +=> s", "(o:string +=> &s)", "string"},
                     {"i >>=> i", "(i >>=> &i)", "int"},
                 });
}

// One operator has many meanings, chosen by the types of its operands: "=> now" advances by a dur,
// to a time, or waits for an Event. A string or Event that is assigned to a new variable needs no
// object made for it, so "string t" has no "*", whereas "+=>" and reading from a file need one to
// work on. In "&&c[1].re" one mark belongs to the member and the other to the array element that
// holds it. A conditional that is assigned to passes the mark on to both branches.
TEST_F(Checker, ResolvesEachMeaningOfTheMurvoOperators) {
    expect_typed("int i; float f; complex c[2]; UAna a; Event e; FileIO file; string s; Object o;",
                 {
                     {"i => f", "(i:float assign &f)", "float"},
                     {"i @=> f", "(i:float assign &f)", "float"},
                     {"s => string t", "(s assign &{string t})", "string"},
                     {"s +=> string t", "(s +=> &{string t*})", "string"},
                     {"null => s", "(null assign &s)", "string"},
                     {"e @=> Object p", "(e assign &{Object p})", "Object"},
                     {"[1] @=> int p[3]", "([1] assign &{int p[3]*})", "int[]"},
                     {"adc => UAna b =^ a =< dac", "(((adc link {UAna b*}) analyze a) unlink dac)", "UGen"},
                     {"ms => now", "(ms by now)", "time"},
                     {"ms +=> now", "(ms by now)", "time"},
                     {"t_zero => now", "(t_zero to now)", "time"},
                     {"now @=> now", "(now to now)", "time"},
                     {"e => now", "(e wait now)", "time"},
                     {"file => i => string t", "((file read &i) read &{string t*})", "FileIO"},
                     {"mzout <= i <= s", "((mzout write i) write s)", "IO"},
                     {"file == null", "(file == null)", "int"},
                     {"c[0].im => c[1].re", "(c[0].im assign &&c[1].re)", "float"},
                     {"1 => (i ? i : i)", "(1 assign &(i ? &i : &i))", "int"},
                     {"++i + i--", "((++ &i) + (&i--))", "int"},
                 });
}

// The elements of a literal agree on one type: an int beside a float is converted, null fits any
// object or array, and different classes meet at a common ancestor, as a UAna and dac do at UGen,
// and me and a UAna at Object. A lone null gives Object[]. Appending converts the value to the
// element type, but a row appended to m must already be an int[].
TEST_F(Checker, TypesArraysAndTheirLiterals) {
    expect_typed("float f[0]; polar p[0]; int m[0][0]; UAna a;",
                 {
                     {"[1.0, 2]", "[1.0, 2:float]", "float[]"},
                     {"[[1, 2], null, m[0]]", "[[1, 2], null, m[0]]", "int[][]"},
                     {"[null, a, dac]", "[null, a, dac]", "UGen[]"},
                     {"[me, a]", "[me, a]", "Object[]"},
                     {"[null]", "[null]", "Object[]"},
                     {"m[\"k\"][0]", "m['k', 0]", "int"},
                     {"f << 1", "(f append 1:float)", "float[]"},
                     {"p << #(1.0, 1.0) << 1", "((p append #(1.0, 1.0):polar) append 1:polar)", "polar[]"},
                     {"m << m[0] << null", "((m append m[0]) append null)", "int[][]"},
                     {"new Thread @[2][3]", "(new Thread[2, 3])", "Thread[][]"},
                 });
}

// The brackets of one variable must not leak to the next: b is a plain int although a is an array,
// and g is a single Event between two arrays. f[] has no size, so nothing is made for it, while
// h[2] is marked "*".
TEST_F(Checker, GivesEachDeclaredVariableItsOwnBrackets) {
    expect_typed("float l[8], r[8]; int a[4], b; ",
                 {
                     {"r", "r", "float[]"},
                     {"b", "b", "int"},
                     {"Event e, f[], g, h[2]", "{Event e* f[] g* h[2]*}", "Event[]"},
                 });
}

// The number between the signs is the order of declaration among the functions of that name in one
// scope. f(1) takes the int overload, number 1, although the float one was declared first, because
// an exact match beats a conversion. A string reaches the Object overload through its ancestor,
// and f(1, "a") must convert 1 to float because a string is no Event. The class after the number
// is the one that declares the method: C has a g of its own for strings, but c.g(1) climbs through
// B to A.
TEST_F(Checker, ChoosesAmongOverloads) {
    expect_typed(R"(fun int f(float x) {} fun int f(int x) {} fun int f(Object x) {} fun int f(int x[]) {}
                    fun int f() {} fun int f(float x, string y) {} fun int f(int x, Event y) {}
                    class A { fun void g(int x) {} fun static void g(dur x) {} }
                    class B extends A {} class C extends B { fun string g(string x) {} } C c;)",
                 {
                     {"f(1)", "f@1@(1)", "int"},
                     {"f(1.0)", "f@0@(1.0)", "int"},
                     {"f(\"a\")", "f@2@('a')", "int"},
                     {"f([1])", "f@3@([1])", "int"},
                     {"f(1, \"a\")", "f@5@(1:float, 'a')", "int"},
                     {"f(1, null)", "f@6@(1, null)", "int"},
                     {"() => f", "( call f@4@)", "int"},
                     {"(1, \"\\\\n\") => f => f", "((1:float, '\\n' call f@5@) call f@1@)", "int"},
                     {"c.g(\"\")", "c.g@0@C('')", "string"},
                     {"1 => c.g", "(1 call c.g@0@A)", "void"},
                     {"C.g(ms)", "C.g@1@A(ms)", "void"},
                     {"spork ~ c.g(1)", "(spork ~ c.g@0@A(1))", "Shred"},
                 });
}

TEST_F(Checker, DecodesEscapes) {
    // An octal escape takes at most three digits and stops at one that is not octal, so \08 is a
    // zero byte and an 8. For \7777 the first three digits give 511, of which the low eight bits,
    // 255, are kept, and the last 7 stands for itself.
    const Murvo_Context* context = check(R"("a\tb\"\'\\\a\b\f\n\r\v|\0|\08|\012|\7777";)");
    ASSERT_TRUE(context);
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes in the expected string. The 7 is a literal of its own, as
    // \xff would otherwise take it for another hexadecimal digit.
    EXPECT_EQ(last_statement(*context->parse_tree).front()->as<a_Exp_Primary_>().str,
              "a\tb\"'\\\a\b\f\n\r\v|\0|\0"s
              "8|\n|\xff"
              "7");
}

TEST_F(Checker, ResolvesNamesByValueNotBySpelling) {
    // bunghole and d_zero are declared here, so both must come out as variables: a declaration
    // wins over a built-in name of the same spelling.
    const Murvo_Context* context =
        check("int bunghole; dur d_zero; ms, week, t_zero, true, bunghole, d_zero, NULL;");
    ASSERT_TRUE(context);
    std::vector<std::pair<NameMeaning, double>> found;
    for (const a_Exp& item : last_statement(*context->parse_tree)) {
        const auto& name = item->as<a_Exp_Primary_>();
        // At most one of the two numbers is set, so the sum is the constant, and 0 for a variable.
        found.emplace_back(name.meaning, name.fnum + name.num);
    }
    using enum NameMeaning;
    using testing::Pair;
    // Durations are in samples at the 44100 Hz that the fixture sets: a millisecond is 44.1, and a
    // week is 604800 * 44100 = 26671680000.
    EXPECT_THAT(found, ElementsAre(Pair(FloatConstant, 44.1), Pair(FloatConstant, 26671680000.0),
                                   Pair(FloatConstant, 0), Pair(IntConstant, 1), Pair(Variable, 0),
                                   Pair(Variable, 0), Pair(Null, 0)));
}

TEST_F(Checker, LaysOutMembersAndMethodsAfterThoseOfTheAncestors) {
    // Each class is checked in a context of its own. Being public, it stays declared for the next
    // one to extend.
    ASSERT_TRUE(check("public class A { complex c; string s; fun void f(int x) {} fun static void g() {} }"));
    ASSERT_TRUE(check("public class B extends A { fun void f(float x) {} }"));
    ASSERT_TRUE(check(R"(public class C extends B {
        int i; static polar p; static C @ first; int list[]; { Event local; }
        fun void f(int y) {} fun void h(complex a, int b) {} })"));

    const Murvo_Type& c = global_type("C");
    // A takes 24 bytes, 16 for the complex and 8 for the string. B adds none, and C adds i at 24
    // and list at 32. Statics take no room in the object, nor does "local", which belongs to the
    // inner block.
    EXPECT_EQ(c.object_size, 40);
    // The string s and the array list are the references in an object. The offset of the inherited
    // one is repeated in C.
    EXPECT_THAT(c.info->reference_offsets, ElementsAre(16, 32));
    // Statics have offsets of their own that start from 0: p fills the first 16 bytes, and the
    // reference after it ends at 24.
    EXPECT_EQ(type_engine_find_value(&c, "first")->offset, 16);
    EXPECT_EQ(c.info->class_data_size, 24);
    EXPECT_TRUE(c.has_constructor && !global_type("B").has_constructor);

    std::vector<std::string> methods;
    for (const Murvo_Func* func : c.info->obj_v_table.funcs) {
        methods.push_back(func->value->owner_class->name + ':' + func->name);
    }
    // C's f(int) takes over the slot of A's and keeps the name it has there. B's f(float) has
    // other arguments and so gets a new slot. The static g has none.
    EXPECT_THAT(methods, ElementsAre("C:f@0@A", "B:f@0@B", "C:h@0@C"));
    // Overriding must change C's copy of the table and leave that of the ancestor alone.
    EXPECT_EQ(global_type("A").info->obj_v_table.funcs[0]->value->owner_class->name, "A");
    // The complex takes 16 bytes, and 8 more come before it.
    EXPECT_EQ(c.info->obj_v_table.funcs[2]->args[1]->offset, 24);
}

// Each text is a whole program. Among other things they show that a variable declared inside an
// expression can be used until its scope ends, that a class can be used above its definition, that
// a void call may stand in a list or a conditional, that conditions may be durations, times or
// objects, and that a nested class reaches the static members around it. The last one lets a class
// of the program take the name of a built-in type.
TEST_F(Checker, Accepts) {
    expect_accepted({
        ";",
        "<<< 5 => int x >>>; [1 => int y]; -(1 => int z); fun void f(int a) {} spork ~ f(1 => int w); x + y "
        "+ z + w;",
        "for (;;) break; for (int i, j; ms; int k) continue; repeat (2.5) {} do {} until (mzout); if (now) "
        "{}",
        "int x; { string x; x + \"\"; } x++;",
        "fun void v() {} fun void w() { return v(); } v(), 5; <<< v(), 1 >>>; 1 ? v() : w(); <<< 1 >>> + 1;",
        "A a; a.f(a.x); null @=> a; class A { int x; fun void f(int y) {} }",
        "class A { A @ next; fun A copy() { A a; return a; } }",
        "class A { static int n; class B { static int m; fun void f() { n++; g(); } } fun static void g() {} "
        "} A.B.m;",
        "class A { int x; } class B extends A { fun string f(string x) { { return x; } } }",
        "class A { fun void f(int x) {} } class B extends A { fun void g() { f(1); } fun void f() {} }",
        "class A { fun void f() {} fun static void f(int x) {} fun static void g() { f(1); } } A.f(1);",
        "interface I { fun void f(); } class A implements I { fun pure int g(); }",
        "class Voice extends UGen {} Voice v => dac; dac $ Voice; StdOut @ o; mzout $ StdOut @=> o;",
        "class time {} time t; t @=> Object o;",
    });
}

// The last argument asks for the reasons to be printed. The function is compared with itself
// first, which must match and print nothing, and then with three that differ in one respect each.
// Their different names do not count.
TEST_F(Checker, ComparesSignaturesAloudWhenAsked) {
    const Murvo_Context* context =
        check("fun void a(int x) {} public void b(int x) {} fun void c(dur x) {} fun void d() {}");
    const auto def = [&](int i) -> auto& {
        return *std::get<a_Func_Def>(context->parse_tree->sections[i]);
    };
    for (int i = 0; i < 4; ++i) EXPECT_EQ(type_engine_compat_func(def(0), def(i), 0, true), i == 0);
    EXPECT_EQ(messages(),
              "function signatures differ in access modifiers...\n"
              "(both must be one of public/private/protected/function)...\n"
              "function signatures differ in argument 1's type...\n"
              "function signatures differ in number of arguments...\n");
}

}  // namespace
}  // namespace murvo::test
