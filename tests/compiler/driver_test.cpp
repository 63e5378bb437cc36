// The compiler driver: what a compile leaves behind, and the compiler's life.

#include "base/murvo_errmsg.h"
#include "compiler/murvo_import.h"
#include "frontend/murvo_parse.h"
#include "support/restore.h"
#include "vm/machine.h"

namespace murvo::test {
namespace {

using testing::ElementsAre;

// The refused texts all declare a public class A before their flaw. Nothing of it may remain,
// which the last part proves by declaring A again with another member.
TEST(Driver, KeepsNothingOfATextThatFailsInAnyPass) {
    Machine machine;
    Murvo_Compiler& compiler = machine.compiler;
    const Murvo_VM_Code* previous = &machine.compile(";");
    // Taken once before the refusals, so the later comparison covers every one of them.
    const size_t kept = compiler.env->kept_contexts.size();
    for (const std::string flaw : {"(", "public class B {}", "No n;", "void v;", "no;"}) {
        EXPECT_FALSE(compiler.go("t", "public class A { \"text\" => string s; } " + flaw));
        EXPECT_EQ(compiler.output(), previous) << flaw;
    }
    // This flaw gets as far as the emitter, by which time the earlier output has been given up:
    // the result is null and not the previous code.
    EXPECT_FALSE(compiler.go("t", "public class A { \"text\" => string s; } float f; f++;"));
    EXPECT_EQ(compiler.output(), nullptr);
    EXPECT_EQ(compiler.env->kept_contexts.size(), kept);

    // Takes away the error messages gathered so far, so that the final check sees just the
    // script's own line.
    machine.lines();
    machine.compile("public class A { 5 => int n; }");
    machine.spork("A a; <<< a.n >>>;");
    machine.vm.run(1);
    EXPECT_THAT(machine.lines(), ElementsAre("5 :(int)"));
}

TEST(Driver, TakesTheCodeFromTheContextWhenResolvingTypesAutomatically) {
    Machine machine;
    Murvo_Compiler& compiler = machine.compiler;
    compiler.set_auto_depend(true);
    ASSERT_TRUE(compiler.go("t", "public class A { 5 => int n; }"));
    const Murvo_VM_Code* code = compiler.output();
    ASSERT_NE(code, nullptr);
    // In this mode the output is the very code object that the newest kept context owns, not a
    // copy.
    EXPECT_EQ(code, compiler.env->kept_contexts.back()->code().get());

    // Refused in the parser, the checker and the emitter: the output stays, even past the emitter.
    for (const std::string flaw : {"(", "No n;", "float f; f++;"}) {
        EXPECT_FALSE(compiler.go("t", "public class B { 7 => int n; } " + flaw));
        EXPECT_EQ(compiler.output(), code) << flaw;
    }
    machine.lines();
    // B was refused three times above, so this compiles only if no trace of those attempts is
    // left. A must have survived them too, hence "5 7".
    machine.compile("public class B { 7 => int n; }");
    machine.spork("A a; B b; <<< a.n, b.n >>>;");
    machine.vm.run(1);
    EXPECT_THAT(machine.lines(), ElementsAre("5 7"));
}

// The callback runs after the passes have succeeded, and its answer decides whether the result is
// kept. The counter shows when it was asked.
TEST(Driver, AsksItsCallerLastAndKeepsNothingThatTheCallerDeclines) {
    for (const bool automatic : {false, true}) {
        Machine machine;
        Murvo_Compiler& compiler = machine.compiler;
        compiler.set_auto_depend(automatic);
        const size_t kept = compiler.env->kept_contexts.size();
        const std::string text = "public class A { 5 => int n; }";
        int asked = 0;
        EXPECT_FALSE(compiler.go("t", text, [&] { return ++asked, false; }));
        EXPECT_EQ(compiler.output(), nullptr);
        EXPECT_EQ(compiler.env->kept_contexts.size(), kept);
        // The text is flawed, so the callback is not reached and the count stays at 1. A is
        // unknown here as well, since its declaration was declined.
        EXPECT_FALSE(compiler.go("t", "A a; nonsense;", [&] { return ++asked, true; }));
        EXPECT_EQ(asked, 1);

        EXPECT_TRUE(compiler.go("t", text, [&] { return ++asked, true; }));
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(compiler.env->kept_contexts.size(), kept + 1);
    }
}

// ms / samp is the number of samples in a millisecond: 44100 / 1000 = 44.1, then 8000 / 1000 = 8.
// A value left over from the first machine would show in the second.
TEST(Driver, StartsAgainAtAnotherRateAfterAShutDown) {
    for (const auto& [rate, printed] :
         {std::pair{44100u, "44.100000 :(float)"}, {8000u, "8.000000 :(float)"}}) {
        Machine machine({.audio = {.srate = rate, .buffer_size = rate / 100}, .halt = false});
        EXPECT_EQ(Murvo_DL_Query().bufsize, rate / 100);
        // The static member still holds a unit connected to dac when the machine is destroyed, so
        // shutting down has to cope with that reference.
        machine.spork("public class A { static SinOsc @ s; } new SinOsc @=> A.s => dac; <<< ms / samp >>>;");
        machine.vm.run(1);
        EXPECT_THAT(machine.lines(), ElementsAre(printed));
    }
    // Both machines have gone out of scope, and the global environment and type records must have
    // been cleared with them.
    EXPECT_EQ(Murvo_Env::instance(), nullptr);
    EXPECT_EQ(t_object.info, nullptr);
}

TEST(Driver, NamesNoEarlierCompilersTextInTheErrorsOfItsModules) {
    // This machine is a temporary that is gone at the end of the statement. Its file name must not
    // turn up in the message below, which begins with [murvo].
    Machine{}.compile(";", "earlier.mz");
    Machine machine;
    EXPECT_FALSE(type_engine_import_mfun(*machine.compiler.env, make_new_mfun("int", "f", nullptr)));
    EXPECT_THAT(machine.lines(),
                ElementsAre("[murvo]: import error: import_mfun 'f' invoked between begin/end"));
}

// The callback fails with a module loaded and a class still open, the most awkward point to back
// out from. The globals must be null afterwards and compiling must be refused.
TEST(Driver, IsLeftShutDownWhenARequiredModuleFails) {
    Murvo_VM vm(std::make_unique<Recording_IO>());
    Murvo_Compiler compiler;
    EXPECT_FALSE(compiler.initialize(vm, [](Murvo_Compiler& self) {
        load_module(*self.env, xxx_query, "xxx");
        type_engine_import_class_begin(*self.env, "LeftOpen", "", self.env->global());
        return false;
    }));
    EXPECT_EQ(Murvo_Env::instance(), nullptr);
    EXPECT_EQ(g_t_dac, nullptr);
    EXPECT_FALSE(compiler.go("t", ";"));
    // Shutting down a compiler that a failed start has already shut down must do no harm.
    compiler.shutdown();

    // The same compiler can start again on the same vm. No module callback is given this time, so
    // dac does not compile.
    EXPECT_TRUE(compiler.initialize(vm));
    EXPECT_FALSE(compiler.go("t", "dac;"));
}

TEST(Driver, CompilesClassesAndTheRestApart) {
    Machine machine;
    Murvo_Env& env = *machine.compiler.env;
    const auto compile = [&](const char* text, bool (Murvo_Compiler::*passes)(Murvo_Context&)) {
        // The context goes into kept_contexts before the passes run, so it outlives this lambda
        // and the class stays usable by the second text.
        auto& context =
            *env.kept_contexts.emplace_back(type_engine_make_context(murvo_parse("t", text), "t"));
        type_engine_load_context(env, context);
        EXPECT_TRUE((machine.compiler.*passes)(context)) << text;
        type_engine_unload_context(env);
        EXPECT_EQ(context.progress, Murvo_Context::P_ALL);
    };
    // The undefined names stand outside the class, so this pass must leave them alone.
    compile("public class A { 3 => int n; } undefined; fun void f() { undefined; }",
            &Murvo_Compiler::do_only_classes);
    // The reverse case: the body of this class A is skipped, and A a finds the public class of the
    // first text, whose n is 3.
    compile("class A { undefined; } A a; <<< a.n >>>;", &Murvo_Compiler::do_all_except_classes);
    machine.vm.spork(*machine.compiler.output(), nullptr);
    machine.vm.run(1);
    EXPECT_THAT(machine.lines(), ElementsAre("3 :(int)"));
}

TEST(Driver, LogsItsPasses) {
    Machine machine;
    {
        // Puts the level back at the end of the block, even when an assertion fails, so later
        // tests do not log at this one.
        const Restore level(g_loglevel);
        g_loglevel = LOG_FINER;
        machine.compiler.set_auto_depend(true);
        // Succeeds although no class A has been compiled yet.
        EXPECT_TRUE(machine.compiler.resolve("A"));
        machine.compile("public class A {}", "t");
    }
    EXPECT_THAT(machine.lines(),
                testing::IsSupersetOf({"[murvo]:(2:SYSTEM): type dependency resolution: AUTO",
                                       "[murvo]:(8:FINER!):  | pushing existing context '@[global]'...",
                                       "[murvo]:(8:FINER!): (pass 0) type discovery scan 't'...",
                                       "[murvo]:(8:FINER!):  |  | target namespace: 'global'",
                                       "[murvo]:(8:FINER!): (pass 3) type-checking context 't'...",
                                       "[murvo]:(8:FINER!): committing namespace: 'global'..."}));
}

}  // namespace
}  // namespace murvo::test
