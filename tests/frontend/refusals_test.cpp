// What the passes refuse, and in which words.

#include "checker_fixture.h"

namespace murvo::test {
namespace {

using Refusals = CheckerFixture;

// A constant that opens with a newline is the tail of a longer report and is added to a first line
// with `+`. The ones without it stand as a whole message.
const std::string kPrimitiveTypes = "\n...(primitive types: 'int', 'float', 'time', 'dur')";
const std::string kVoidVariable = "cannot declare variables of size '0' (i.e. 'void')...";
const std::string kList = "cannot use a list of values where one value is expected...";
const std::string kFunctionValue = "cannot use a function as a value (is the call missing its '()'?)...";
const std::string kVoidValue = "cannot use 'void' as a value...";
const std::string kCheckArguments = "\n...(please check the argument types)";
const std::string kUseAtMurvo = "\n...(note: use '@=>' for object reference assignment)";
const std::string kNotMutable = "\n...(reason: --- right-side operand is not mutable)";
// Goes last in a sum, since the note about the function follows the error found in its body. Here
// it lacks the "[t]: " that the printed form has, as do the other messages in the tables below.
const std::string kInF = "\n...in function 'f'";

// The program breaks one expression over two lines, so each undefined name must carry its own
// line: `a` is on the third, `b` on the fourth. A failure in the left operand does not keep the
// right one from being checked.
TEST_F(Refusals, NameTheirLines) {
    check("int x;\nfun void f() {\n  a +\n  b;\n}");
    // The note about the function comes once, after both errors, and has no line number.
    EXPECT_EQ(output.text(),
              "[t]:line(3): undefined variable 'a'...\n[t]:line(4): undefined variable 'b'...\n"
              "[t]: ...in function 'f'\n");
}

TEST_F(Refusals, NameTheLineOfTheNodeAtFault) {
    // A node's line is that of the last token read once it was complete, which is often the token after it.
    const struct {
        const char* text;
        // Leaves out only the first "[t]:", which the loop puts in front. Further lines of the
        // same report must spell out theirs.
        std::string printed;
    } cases[] = {
        {"mzout =>\n1;", "line(2): cannot perform I/O assignment via '=>' to non-mutable value\n"},
        {"1.5 =>\nint i;", "line(1): cannot resolve operator '=>' on types 'float' and 'int'...\n"},
        {"now +\nnow;", "line(1): cannot resolve operator '+' on types 'time' and 'time'\n"},
        {"null =>\ndac;",
         "line(1): cannot resolve operator '=>' on types '@null' and 'UGen'...\n"
         "[t]:line(1): ...(note: use '@=>' for object reference assignment)\n"},
        {"int x; 1 +=>\n2;",
         "line(1): cannot assign '+=>' on types 'int' +=> 'int'...\n"
         "[t]:line(1): ...(reason: --- right-side operand is not mutable)\n"},
        {"1 ::\n2;",
         "line(2): invalid type 'int' in postfix of dur expression...\n    (must be of type 'dur')\n"},
        {"1.0 ::\nms ::\nms;",
         "line(2): invalid type 'dur' in prefix of dur expression...\n    (must be of type 'int' or "
         "'float')\n"},
        {"x\n;\nint x;", "line(2): variable/member 'x' is used before declaration...\n"},
        {"fun void f(int x) {}\nf(\n1.5);",
         "line(2): argument type(s) do not match:\n[t]:line(2): ... for function 'f(...)' ...\n"
         "[t]:line(2): ...(please check the argument types)\n"},
        {"fun void f(No a,\nint b) {}",
         "line(1): undefined type 'No'...\n[t]:line(2): ... in argument 1 'a' of function 'f(.)' ...\n"},
        {"fun int f() {\n  return\n  1.5;\n}",
         "line(3): function 'f@0@' was defined with return type 'int' -- but returning type 'float'\n"
         "[t]: ...in function 'f'\n"},
        {"while (\n\"x\") {}", "line(2): invalid type 'string' in while condition\n"},
        {"[1,\n2.0];", "line(2): array init [...] contains incompatible types...\n"},
        {"int a[2]; a[\n1.5];", "line(2): array index 1 must be of type 'int' or 'string', not 'float'\n"},
        {"class A\nextends\nNo {}",
         "line(3): undefined type 'No'...\n[t]:line(3): undefined super class 'No' in definition of class "
         "'A'\n"},
        {"class A {\n  int x;\n  class B\n  {\n    x;\n  }\n}",
         "line(5): non-static member 'A.x' used from nested class 'B'...\n"},
    };
    for (const auto& [text, printed] : cases) {
        // The program is added to the failure output because all cases share this one line.
        EXPECT_FALSE(check(text)) << text;
        // Compares the whole output, so an extra or repeated message fails the case too.
        EXPECT_EQ(output.text(), "[t]:" + printed) << text;
    }
}

// The same mistake can get different words depending on where the name is known. In "x; int x;"
// the name is declared later in the same scope, so it is used too early, while in "{ int x; } x;"
// the block has ended and the name is simply undefined.
TEST_F(Refusals, OfDeclarations) {
    // Each entry pairs a program with its messages, without tags or line numbers. Declaring and
    // `new` are separate paths with separate words: `void x[2];` fails over the size of void, `new
    // void @[2];` because void cannot be instantiated. A declaration inside another expression, as
    // in the conditional with `StdErr e`, is held to the same rules.
    expect_refused({
        {"void x;", kVoidVariable},
        {"void x[2];", kVoidVariable},
        {"int @ x;", "cannot declare references (@) of primitive type 'int'..." + kPrimitiveTypes},
        {"string @ x;", "cannot declare references (@) of primitive type 'string'..." + kPrimitiveTypes},
        {"int pi;", "illegal re-declaration of reserved value 'pi'.\n...in variable declaration"},
        {"int same;", "illegal use of reserved type id 'same'.\n...in variable declaration"},
        {"int x; float x;", "'x' has already been defined in the same scope..."},
        {"x; int x;", "variable/member 'x' is used before declaration..."},
        {"{ int x; } x;", "undefined variable 'x'..."},
        {"time_zero;", "undefined variable 'time_zero'..."},
        {"int a[1.0];", "incompatible array subscript type 'float'..."},
        {"static int x;", "static variables must be declared at class scope..."},
        {"class A { fun void f() { static int x; } }",
         "static variables must be declared at class scope..." + kInF},
        {"class A { static Event e; }",
         "cannot declare static non-primitive objects (yet)...\n"
         "...(hint: declare as ref (@) & initialize outside for now)"},
        {"class A { A a; }", "...(note: object of type 'A' declared inside itself)"},
        {"StdOut o;", "cannot instantiate type 'StdOut'..."},
        {"Thread t[2];", "cannot instantiate type 'Thread'..."},
        {"Class c;", "cannot instantiate type 'Class'..."},
        {"null @=> (1 ? StdErr e : null $ StdErr);", "cannot instantiate type 'StdErr'..."},
        {"new void;", "cannot instantiate type 'void'..."},
        {"new void @[2];", "cannot instantiate type 'void'..."},
        {"new Thread;", "cannot instantiate type 'Thread'..."},
        {"new polar;", "cannot instantiate/(new) primitive type 'polar'..." + kPrimitiveTypes},
        {"new Event @;", "cannot instantiate/(new) single object references (@)..."},
        {"new No;", "undefined type 'No'...\n... in 'new' expression ..."},
    });
}

// The raw strings hand the backslash on to the checked program instead of letting C++ translate
// it. An octal escape needs three octal digits: "\12" has two and "\01a" has a letter as its
// third, so both are malformed, whereas "\9" does not start as an octal escape at all and is
// unrecognized.
TEST_F(Refusals, OfLiterals) {
    // Shared by the parts that must be plain numbers, here the phase of a polar value and the
    // prefix of a duration. The postfix of a duration must be a 'dur' instead, so `1::2;` ends
    // differently.
    const std::string number = "\n    (must be of type 'int' or 'float')";
    expect_refused({
        {R"("\x41";)", "hex escape sequence not (yet) supported (use octal!)"},
        {R"("\12";)", R"(malformed octal escape sequence '\12')"},
        {R"("\01a";)", R"(malformed octal escape sequence '\01a')"},
        {R"("\9";)", R"(unrecognized escape sequence '\9')"},
        {"[1, 2.0];", "array init [...] contains incompatible types..."},
        {"[1, 2][3];", "invalid format for array init [...][...]..."},
        {"#(1);", "missing imaginary component in complex value...\n    --> format: #(re,im)"},
        {"#(1, 2, 3);", "extraneous arguments in complex value...\n    --> format #(re,im)"},
        {"%(1);", "missing phase component in polar value...\n    --> format: %(mag,phase)"},
        {"%(1, \"\");", "invalid type 'string' in phase component of polar value..." + number},
        {"ms::ms;", "invalid type 'dur' in prefix of dur expression..." + number},
        {"1::2;", "invalid type 'int' in postfix of dur expression...\n    (must be of type 'dur')"},
        {"<<< int x >>>;", "cannot use <<< >>> on variable declarations..."},
    });
}

// Operands of the wrong type are mostly refused by naming the operator and both types. Once an
// object reference takes part, as in `me + me;` or `"" + ms;`, an arithmetic operator gets the
// shorter message that names no types.
TEST_F(Refusals, OfOperandTypes) {
    // In `-1::second` the minus applies to the whole duration, not to the 1, which is why the
    // message speaks of 'dur'. A float is not narrowed to fit an int: both `2.5 +=> i` and `1.5 =>
    // int i` are refused. Only the pair of object types in `me => Object o` brings the hint about
    // '@=>', since for plain values that operator would be no remedy.
    expect_refused({
        {"-1::second;", "no suitable resolution for prefix unary operator '-' on type 'dur..."},
        {"!1.0;", "no suitable resolution for prefix unary operator '!' on type 'float..."},
        {"+1;", "no suitable resolution for prefix unary operator '+' on type 'int..."},
        {"now++;", "no suitable resolutation for postfix operator '++' on type 'time'..."},
        {"spork ~ {};", "only function calls can be sporked..."},
        {"1 $ dur;", "invalid cast to 'dur' from 'int'..."},
        {"#(1, 1) $ float;", "invalid cast to 'float' from 'complex'..."},
        {"me $ Event;", "invalid cast to 'Event' from 'Shred'..."},
        {"1 $ No;", "undefined type 'No'...\n... in cast expression ..."},
        {"1 ? 1 : 1.0;", "incompatible types 'int' and 'float' in if expression..."},
        {"1.0 ? 1 : 1;", "invalid type 'float' in condition of if expression..."},
        {"now + now;", "cannot resolve operator '+' on types 'time' and 'time'"},
        {"1 + ms;", "cannot resolve operator '+' on types 'int' and 'dur'"},
        {"1 / ms;", "cannot resolve operator '/' on types 'int' and 'dur'"},
        {"#(1, 1) + %(1, 1);", "cannot resolve operator '+' on types 'complex' and 'polar'"},
        {"#(1, 1) % 1;", "cannot resolve operator '%' on types 'complex' and 'int'"},
        {"1.0 && 1;", "cannot resolve operator '&&' on types 'float' and 'int'"},
        {"1 ~ 2;", "cannot resolve operator '~' on types 'int' and 'int'"},
        {"1 -> 2;", "cannot resolve operator '->' on types 'int' and 'int'"},
        {"mzout == 1;", "cannot resolve operator '==' on types 'IO' and 'int'"},
        {"int i; 2.5 +=> i;", "cannot resolve operator '+=>' on types 'float' and 'int'"},
        {"2 *=> dur d;", "cannot resolve operator '*=>' on types 'int' and 'dur'"},
        {"me + me;", "cannot perform '+' on object references..."},
        {"\"\" + ms;", "cannot perform '+' on object references..."},
        {"\"\" +=> Object o;", "cannot perform '+=>' on object references..."},
        {"mzout <= ms;", "on suitable IO action for 'IO' <= 'dur'..."},
        {"1.5 => int i;", "cannot resolve operator '=>' on types 'float' and 'int'..."},
        {"ms => time t;", "cannot resolve operator '=>' on types 'dur' and 'time'..."},
        {"me => Object o;", "cannot resolve operator '=>' on types 'Shred' and 'Object'..." + kUseAtMurvo},
        {"me =< dac;", "no suitable resolution for binary operator '=<'...\n...on types 'Shred' and 'UGen'"},
        {"UAna a =^ dac;",
         "no suitable resolution for binary operator '=^'...\n...on types 'UAna' and 'UGen'"},
    });
}

// Links need an output on the left and an input on the right, and the left side is judged first.
// In `a => a` the unit has neither, yet only the missing output is named.
TEST_F(Refusals, OfLinksWithoutAnOutputOrAnInput) {
    // Gives the type its own unit description with no channels either way. This has to be in place
    // before the programs below are checked, since they are judged by these counts.
    t_uana.ugen_info = env.context->new_Murvo_UGen_Info();
    *t_uana.ugen_info = {.num_ins = 0, .num_outs = 0};
    // The second program takes `adc` as its source, so the check gets past the output and reaches
    // the input. Class A sets no counts itself, so the refusal shows that it goes by those of its
    // parent.
    expect_refused({
        {"UAna a => a;", "ugen's of type 'UAna' have no output - cannot => to another ugen..."},
        {"class A extends UAna {} adc => A a;",
         "ugen's of type 'A' have no input - cannot => from another ugen..."},
    });
}

// Subscripts are counted from one in the messages: in `a[0][0.5]` the faulty one is index 2.
TEST_F(Refusals, OfArrayOperations) {
    // Appending wants exactly the element type. For `int a[0][0]` that is `int[]`, so neither 64
    // nor `[1.0]` fits. In `[[1], [1.0]]` the inner arrays are of int and of float, so the element
    // type is the general '@array', to which nothing can be appended, and taking element 0 gives
    // '@array' itself.
    expect_refused({
        {"int a[1]; a[0][0];", "array subscripts (2) exceeds defined dimension (1)"},
        {"int a[1][1]; a[0][0.5];", "array index 2 must be of type 'int' or 'string', not 'float'"},
        {"int a[1]; a << 2.5;", "cannot resolve operator '<<' on types 'int[]' and 'float'"},
        {"int a[1]; a | 1;", "cannot resolve operator '|' on types 'int[]' and 'int'"},
        {"int a[0][0]; a << 64;", "cannot resolve operator '<<' on types 'int[][]' and 'int'"},
        {"int a[0][0]; a << [1.0];", "cannot resolve operator '<<' on types 'int[][]' and 'float[]'"},
        {"[[1], [1.0]] << 1;", "cannot resolve operator '<<' on types '@array[]' and 'int'"},
        {"([[1], [1.0]])[0] << 1;", "cannot resolve operator '<<' on types '@array' and 'int'"},
        {"[me] @=> Object a[];",
         "cannot assign '@=>' on types 'Shred[]' @=> 'Object[]'...\n...(reason: --- incompatible types for "
         "assignment)"},
    });
}

// Crosses nine targets with six ways to write to them, 54 programs in all. Every target has type
// int, so the types agree and only the lack of storage can be the reason for the refusal. A
// conditional counts as storage only if both branches do, hence the two that mix `x` with a
// constant.
TEST_F(Refusals, OfTargetsWithoutStorage) {
    // The loop variable is a `std::string` so that `"int x; 1 => " + target` joins text. With a
    // plain `const char*` it would add two pointers and not compile.
    for (const std::string target :
         {"1", "-x", "!x", "++x", "x++", "true", "maybe", "(x ? x : 1)", "(x ? true : x)"}) {
        // The reason given for '=>' has no "---", unlike `kNotMutable`, so it is written out. The
        // parentheses round the target in the '++' and '--' programs make the operator apply to
        // all of it, for example to `-x` and not just to `x`.
        expect_refused({
            {"int x; 1 => " + target + ';',
             "cannot murvo/assign '=>' on types 'int' => 'int'...\n...(reason: right-side operand is not "
             "mutable)"},
            {"int x; 1 @=> " + target + ';', "cannot assign '@=>' on types 'int' @=> 'int'..." + kNotMutable},
            {"int x; 1 &=> " + target + ';', "cannot assign '&=>' on types 'int' &=> 'int'..." + kNotMutable},
            {"int x; ++(" + target + ");",
             "prefix unary operator '++' cannot be used on non-mutable data-types..."},
            {"int x; (" + target + ")--;",
             "postfix operator '--' cannot be used on non-mutable data-type..."},
            {"int x; mzout => " + target + ';',
             "cannot perform I/O assignment via '=>' to non-mutable value"},
        });
    }
    // These names and expressions cannot be replaced either, though some stand for something
    // lasting. `now` in both branches of a conditional is still no target. The last program is
    // refused with "(emit)", so it passes the type check and fails only when code is made for it.
    expect_refused({
        {"samp -=> now;", "cannot assign '-=>' on types 'dur' -=> 'time'..." + kNotMutable},
        {"now @=> (1 ? now : now);", "cannot assign '@=>' on types 'time' @=> 'time'..." + kNotMutable},
        {"mzerr @=> mzout;", "cannot assign '@=>' on types 'IO' @=> 'IO'..." + kNotMutable},
        {"class A { null @=> this; }", "cannot assign '@=>' on types '@null' @=> 'A'..." + kNotMutable},
        {"class A { class B {} } null @=> A.B;",
         "cannot assign '@=>' on types '@null' @=> 'Class'..." + kNotMutable},
        {"1.0 => %(1, 1).mag;", "(emit): cannot assign value to literal 'polar' value..."},
    });
}

// A list is refused by the place that wants one value, whatever that place is, and parentheses
// round it change nothing: `int a[2, 3];` and `new int[(1, 2)];` get the same words.
TEST_F(Refusals, OfListsWhereOneValueIsWanted) {
    // A declaration of several variables is a single expression, not a list with commas between
    // values, and so has its own wording.
    const std::string several = "cannot use a multi-variable declaration as a value...";
    // Three wordings compete here. Places that want one value use `kList`, a declaration such as
    // `int a, b` has its own, and a binary operator with a list on either side reports a
    // multi-value operation with the operator in parentheses. Linking to a declaration of two
    // variables is caught by '=>' itself with a fourth text.
    expect_refused({
        {"int a[2, 3];", kList},
        {"int a[1]; a[0, 1];", kList},
        {"new int[(1, 2)];", kList},
        {"if (1, 2);", kList},
        {"for (; 1, 2;);", kList},
        {"-(1, 2);", kList},
        {"1 ? 1, 2 : 3;", kList},
        {"(me, me).x;", kList},
        {"<<< 1, 2 >>> => int x;", kList},
        {"fun void f(int x) {} <<< 1, 2 >>> => f;", kList},
        {"fun int f() { return 1, 2; }", kList + kInF},
        {"while (int a, b);", several},
        {"fun void f(int x) {} f(int a, b);", several},
        {"1 => int a, b;", "cannot '=>' from/to a multi-variable declaration"},
        {"(1, 2) + 3;", "multi-value (+) operation not supported/implemented..."},
        {"(1, 2) => int x;", "multi-value (=>) operation not supported/implemented..."},
        {"fun void f() {} () => (f, f);", "multi-value (=>) operation not supported/implemented..."},
    });
}

// Functions and class names can be written where a value is expected, but they have to be refused
// in every such place. Ten uses are each tried with a function, a nested class and `global`, which
// makes 30 programs.
TEST_F(Refusals, OfWhatIsNotAValue) {
    // Ends with a space so that a statement can be added directly. `take` accepts an Object, so a
    // refusal of `take(X)` is about what X is and not about a missing function.
    const std::string known = "fun void v() {} fun void take(Object o) {} class A { class B {} } ";
    // The capital X marks the place to fill in. All of them are replaced, so a use may not contain
    // that letter for another purpose; in the conditional both branches get the same name.
    for (const std::string use : {"X;", "<<< X >>>;", "X @=> Object o;", "[X];", "take(X);", "X => take;",
                                  "\"\" + X;", "X == null;", "X $ Object;", "(1 ? X : X)();"}) {
        // Captures by reference, which is sound because it is called only while this pass of the
        // loop still holds `use`.
        const auto with = [&](const char* name) {
            return known + std::regex_replace(use, std::regex("X"), name);
        };
        // For a nested class the message gives the last part of the name only: `A.B` is reported
        // as 'B'.
        expect_refused({
            {with("v"), kFunctionValue},
            {with("A.B"), "cannot use the class name 'B' as a value..."},
            {with("global"), "cannot use the class name 'global' as a value..."},
        });
    }
    // Some operators refuse before asking whether the operand is a value. `v() == v()` fails for
    // want of a matching operator, and `v * 2` is treated as arithmetic on an object reference,
    // although `"" + v` above gets the words for functions. Casting void to void is refused as
    // well, even though the types are equal.
    expect_refused({
        {"fun Object f() { return f; }", kFunctionValue + kInF},
        {known + "[v()];", kVoidValue},
        {known + "v() $ void;", kVoidValue},
        {known + "v() == v();", "cannot resolve operator '==' on types 'void' and 'void'"},
        {known + "v * 2;", "cannot perform '*' on object references..."},
    });
}

// The literal has a type of its own, '@null', and that type is what the messages show. It is
// neither a unit, an array nor a function, so linking, appending and calling all fail on it.
TEST_F(Refusals, OfNullAsAUnitAnArrayOrAFunction) {
    // The hint about '@=>' appears when null is linked to `dac`, but not in the opposite
    // direction, nor for `now` or an int.
    expect_refused({
        {"null => dac;", "cannot resolve operator '=>' on types '@null' and 'UGen'..." + kUseAtMurvo},
        {"dac => null;", "cannot resolve operator '=>' on types 'UGen' and '@null'..."},
        {"1 => null;", "cannot resolve operator '=>' on types 'int' and '@null'..."},
        {"null => now;", "cannot resolve operator '=>' on types '@null' and 'time'..."},
        {"null => int x;", "cannot resolve operator '=>' on types '@null' and 'int'..."},
        {"null =< dac;",
         "no suitable resolution for binary operator '=<'...\n...on types '@null' and 'UGen'"},
        {"null << 1;", "cannot resolve operator '<<' on types '@null' and 'int'"},
        {"null();", "function call using a non-function value"},
        {"null.x;", "type '@null' does not have members - invalid use in dot expression"},
    });
}

// Covers access through an instance, through the class name, and by a bare name from inside a
// class. Each has its own words, and bare names also depend on whether the code stands in a static
// function or a nested class.
TEST_F(Refusals, OfMembersAndCalls) {
    // Two functions share the name `f`: a static one without arguments and a member that takes an
    // int. What a call needs therefore depends on which one its arguments select.
    const std::string a = "class A { int x; fun static void f() {} fun void f(int y) {} } A a; ";
    // `A.f(1)` selects the member function and is refused for want of an instance, despite the
    // static `f()`. In the same way, `f(1)` inside the static `f` finds the member declared after
    // it, so signatures are known before bodies are checked. Mind the first word of a mismatch:
    // "arguments" for a member, "argument" for a free function.
    expect_refused({
        {"#(1, 1).mag;", "type 'complex' has no member named 'mag'..."},
        {a + "a.y;", "class 'A' has no member 'y'"},
        {a + "a.this;", "class 'A' has no member 'this'"},
        {"global.x;", "class 'Class' has no member 'x'"},
        {a + "A.this;", "keyword 'this' must be associated with object instance..."},
        {a + "A.x;", "cannot access member 'A.x' without object instance..."},
        {a + "A.f(1);", "cannot access member 'A.f' without object instance..."},
        {a + "a.f(1.0);",
         "arguments type(s) do not match:\n... for function 'A.f(...)' ..." + kCheckArguments},
        {"fun void f(int x) {} f();",
         "argument type(s) do not match:\n... for function 'f(...)' ..." + kCheckArguments},
        {"this;", "keyword 'this' can be used only inside class definition..."},
        {"class A { y; }", "undefined variable/member 'y' in class/namespace 'A'..."},
        {"class A { fun static void f() { this; } }",
         "keyword 'this' cannot be used inside static functions..." + kInF},
        {"class A { fun static void f() { A a; a.this; } }",
         "keyword 'this' cannot be used inside static functions..." + kInF},
        {"class A { fun static void f() { A.this; } }",
         "keyword 'this' must be associated with object instance..." + kInF},
        {"class A { int x; fun static void f() { x; } }",
         "non-static member 'x' used from static function..." + kInF},
        {"class A { fun static void f() { f(1); } fun void f(int x) {} }",
         "non-static member 'f' used from static function..." + kInF},
        {"class A { int x; class B { x; } }", "non-static member 'A.x' used from nested class 'B'..."},
        {"class A { fun void g() {} class B { g(); } }",
         "non-static member 'A.g' used from nested class 'B'..."},
    });
}

// Conditions share one sentence that ends with the kind of statement, except for `repeat`, whose
// count must be an int.
TEST_F(Refusals, OfStatements) {
    // Empty parentheses have type void, which is what `if (())` reports. An `if` is no loop, so
    // `continue` inside it still has nothing to continue. A return value is not converted either:
    // 1 is refused where a float is declared.
    expect_refused({
        {"while (\"\");", "invalid type 'string' in while condition"},
        {"do; until (me);", "invalid type 'Shred' in until condition"},
        {"for (; #(1, 1););", "invalid type 'complex' in for condition"},
        {"if (());", "invalid type 'void' in if condition"},
        {"repeat (ms);", "loop * conditional must be of type 'int'..."},
        {"break;", "'break' found outside of for/while/until/switch..."},
        {"if (1) continue;", "'continue' found outside of for/while/until..."},
        {"class A { return; }", "'return' statement found outside function definition"},
        {"fun float f() { while (1) return 1; }",
         "function 'f@0@' was defined with return type 'float' -- but returning type 'int'" + kInF},
        {"fun int f() { return; }",
         "function 'f@0@' was defined with return type 'int' -- but returning type 'void'" + kInF},
    });
    // This statement is built by hand and given straight to the checker, without a program text.
    a_Stmt_Switch_ unwritable;
    // The call below does not go through `check`, so the output of the last program above must be
    // removed first, or it would be compared along with the new message.
    output.clear();
    EXPECT_FALSE(type_engine_check_stmt(env, &unwritable));
    EXPECT_EQ(messages(), "switch not implemented...\n");
}

// Separates errors in the head of a function from errors in its body. Types in the head obey the
// same rules as variables, so a void argument or a return type `void[]` gets the message for void
// variables.
TEST_F(Refusals, OfFunctionDefinitions) {
    // Marks a fault in the definition itself, unlike `kInF`, which is added when the body is being
    // checked.
    const std::string at_f = "\n...at function 'f'";
    // Arguments are numbered from one, so in `f(int a, No b)` the unknown type belongs to argument
    // 2. Overloads may differ in their arguments but not in their return type: `void f()` and `int
    // f(int)` cannot stand side by side. Whether code is required turns on the kind: pure and
    // interface functions must have none, the others must have some.
    expect_refused({
        {"fun void me() {}",
         "illegal re-declaration of reserved value 'me'.\n...in function definition 'me'"},
        {"fun No f() {}", "undefined type 'No'...\n... in return type of function 'f' ..."},
        {"fun void f(int a, No b) {}",
         "undefined type 'No'...\n... in argument 2 'b' of function 'f(.)' ..."},
        {"fun void f() { No n; }", "undefined type 'No'...\n... in declaration ..." + kInF},
        {"fun void[] f() {}", kVoidVariable},
        {"fun void f(void v) {}", kVoidVariable},
        {"fun dur @ f() {}", "cannot declare references (@) of primitive type 'dur'..." + kPrimitiveTypes},
        {"fun void f(dur @ d) {}",
         "cannot declare references (@) of primitive type 'dur'..." + kPrimitiveTypes},
        {"fun void f(dur ms) {}", "illegal re-declaration of reserved value 'ms'.\nin function 'f'"},
        {"fun void f(int a[2]) {}", "in function 'f':\nargument 1 'a' must be defined with empty []'s"},
        {"fun void f(int a, int a) {}", "in function 'f':\nargument 2 'a' is already defined in this scope"},
        {"int f; fun void f() {}", "function name 'f' is already used by another value"},
        {"class A { fun void f() {} fun int f(int x) {} }",
         "function signatures differ in return type...\nfunction 'A.f' matches 'A.f' but cannot overload..."},
        {"fun pure void f();", "non-class function cannot be declared as 'pure'..." + at_f},
        {"interface I { fun void f() {} }", "interface function signatures cannot contain code..." + at_f},
        {"class A { fun pure void f() {} }", "'pure' function signatures cannot contain code..." + at_f},
        {"fun void f();",
         "function declaration must contain code...\n(unless in interface, or is declared 'pure')" + at_f},
    });
}

// A parent must be completely defined before a child can extend it. That rules out two classes
// that extend each other, a class that extends its own nested class, and a nested class that
// extends the one around it.
TEST_F(Refusals, OfClassDefinitions) {
    const std::string order = "\n...(note: the parent's declaration must preceed child's)";
    // Leaves the body of B open, so each use has to add B's members and the closing brace. The
    // parent offers one member of each kind to clash with: a variable, a member function, a static
    // function and a class.
    const std::string child =
        "class A { int x; fun void f() {} fun static void g() {} class N {} } class B extends A {";
    // `owner` is the class whose function carries the keyword that prevents overriding. For `g`
    // that is the parent, where it is static; for `f` it is B, which declares its own version
    // static or pure.
    const auto resembles = [](const std::string& name, const char* owner, const char* keyword) {
        return "function 'B." + name + "' resembles 'A." + name + "' but cannot override...\n...(reason: '" +
               owner + '.' + name + "' is declared as '" + keyword + "')";
    };
    // A name taken in the parent is refused whatever it stands for: `float N` clashes with a
    // nested class just as `float x` clashes with a variable. An override must keep the return
    // type, and the message then says "override" where two functions of one class get "overload".
    expect_refused({
        {"public class A {} public class B {}", "more than one 'public' class defined..."},
        {"class A { class B {} class B {} }", "class/type 'B' is already defined in namespace 'A'"},
        {"class same {}", "illegal use of reserved type id 'same'.\n...in class definition 'same'"},
        {"class A extends No {}",
         "undefined type 'No'...\nundefined super class 'No' in definition of class 'A'"},
        {"class A extends int {}",
         "cannot extend primitive type 'int'\n...(note: primitives types are 'int', 'float', 'time', and "
         "'dur')"},
        {"class A extends void {}", "cannot extend type 'void'"},
        {"class A extends StdErr {}", "cannot extend type 'StdErr'"},
        {"class A extends B {} class B extends A {}", "cannot extend incomplete type 'B'" + order},
        {"class A extends A.B { class B {} }", "cannot extend incomplete type 'B'" + order},
        {"class A { fun void f() {} class B extends A {} }", "cannot extend incomplete type 'A'" + order},
        {child + "float x; }", "'x' has already been defined in super class 'A'..."},
        {child + "float N; }", "'N' has already been defined in super class 'A'..."},
        {child + "fun void h() { x(); } fun void x() {} }",
         "function name 'x' conflicts with previously defined value...\nfrom super class 'A'..."},
        {child + "fun void g() {} }", resembles("g", "A", "static")},
        {child + "fun static void f() {} }", resembles("f", "B", "static")},
        {child + "fun pure void f(); }", resembles("f", "B", "pure")},
        {child + "fun int f() {} }",
         "function signatures differ in return type...\nfunction 'B.f' matches 'A.f' but cannot override..."},
    });
}

}  // namespace
}  // namespace murvo::test
