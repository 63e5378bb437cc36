// Declaring native classes through the import operations.

#include "compiler/murvo_import.h"

#include "compiler/native_syntax.h"
#include "vm/machine.h"

namespace murvo::test {
namespace {

using testing::ElementsAre;

// The sum tells which arguments arrived: 0.5, null and an array give 0.5 + 0 + 100 = 100.5.
void add_lengths(Murvo_Object*, const Slot* args, Murvo_DL_Return* result, Murvo_VM_Shred*) {
    result->slots[0].real = args[0].real + (args[1].object ? 10 : 0) + (args[2].object ? 100 : 0);
}

void twice(const Slot* args, Murvo_DL_Return* result, Murvo_VM_Shred*) {
    result->slots[0].integer = 2 * args[0].integer;
}

// Neither this nor idle_tock is run by a test; the inheritance test just compares their addresses.
bool silent_tick(Murvo_UGen*, const float*, float*, size_t, double) {
    return false;
}

bool idle_tock(Murvo_UAna*, Murvo_UAnaBlobProxy*) {
    return true;
}

// The fixture is itself a Machine, so tests reach compiler, vm, spork and lines directly. As a
// base it is built before the members below, which take their values from its compiler.
struct Import : testing::Test, Machine {
    Murvo_Env& env = *compiler.env;
    Murvo_Namespace* global = env.global();

    Murvo_DL_Func function(const char* type, std::initializer_list<Murvo_DL_Value> args = {}) {
        Murvo_DL_Func record = make_new_mfun(type, "f", add_lengths);
        record.args = args;
        return record;
    }
    std::string printed() {
        std::string text;
        // Cuts off the prefix up to the first space. For a line without one, npos + 1 wraps to 0
        // and the whole line is kept.
        for (const std::string& line : lines()) text += line.substr(line.find(' ') + 1) + '\n';
        return text;
    }
};

TEST_F(Import, MakesAClassThatScriptsUseAndExtend) {
    // The constructor and destructor are lambdas without captures, so the counter they share has
    // to be static. It is reset below because a static keeps its value when the test is repeated.
    static int live;
    static Slot limit;
    live = 0;
    limit.integer = 7;
    const Murvo_Type* type = type_engine_import_class_begin(
        env, "Native", "Event", global, [](Murvo_Object*, const Slot*, Murvo_VM_Shred*) { ++live; },
        [](Murvo_Object*, Murvo_VM_Shred*) { --live; });
    // Members of the new class start where those of its parent Event end. The complex takes 16
    // bytes and the array reference 8, so grid lies at first + 16 and the object ends at first +
    // 24.
    const uint32_t first = t_event.object_size;
    EXPECT_EQ(type_engine_import_mvar(env, "complex", "c", true), first);
    EXPECT_EQ(type_engine_import_mvar(env, "float[][]", "grid", false), first + 16);
    EXPECT_TRUE(type_engine_import_svar(env, "int", "limit", true, &limit));
    EXPECT_TRUE(
        type_engine_import_mfun(env, function("float", {{"float", "x"}, {"int[]", "a"}, {"int", "b[][]"}})));
    Murvo_DL_Func doubling = make_new_sfun("int", "twice", twice);
    doubling.add_arg("int", "n");
    EXPECT_TRUE(type_engine_import_sfun(env, doubling));
    EXPECT_TRUE(type_engine_import_sfun(env, doubling)) << "a signature may be given twice";
    EXPECT_TRUE(type_engine_import_class_end(env));
    EXPECT_EQ(type->object_size, first + 24);

    // The printed 14 is twice the 7 that limit holds at that moment; the 9 is assigned afterwards
    // and lands in the C++ variable, whose address was given to the import.
    spork(R"(class Child extends Native { int more; } Child n; [[0.5]] @=> n.grid; n.signal();
             <<< n.f(n.grid[0][0], null, [[1]]), Native.twice(Native.limit) >>>; 9 => n.limit; samp => now;)");
    vm.run(1);
    EXPECT_THAT(lines(), ElementsAre("100.500000 14"));
    EXPECT_EQ(limit.integer, 9);
    // The shred is still waiting out its one sample and holds n. Once the second run lets it end,
    // the object is destroyed and the count falls to 0.
    EXPECT_EQ(live, 1);
    vm.run(2);
    EXPECT_EQ(live, 0);
}

TEST_F(Import, UnitsInheritTheirTickAndChannelsButNotTheirTock) {
    // Ends the open class before the next one begins and returns a copy of its unit record.
    const auto close = [&](const Murvo_Type* type) {
        type_engine_import_class_end(env);
        return *type->ugen_info;
    };
    const Murvo_UGen_Info parent = close(type_engine_import_uana_begin(
        env, "A", "UAna", global, nullptr, nullptr, silent_tick, idle_tock, nullptr, 0, 2, 3, 4));
    // B passes no tick, tock or channel counts. It takes over A's tick and its 0 inputs and 2
    // outputs, but has no tock, and its analysis channels are 1 and 1 instead of 3 and 4.
    const Murvo_UGen_Info child = close(
        type_engine_import_uana_begin(env, "B", "A", global, nullptr, nullptr, nullptr, nullptr, nullptr));
    const auto fields = [](const Murvo_UGen_Info& info) {
        return std::tuple(info.tick, info.num_ins, info.num_outs, info.tock, info.num_ins_ana,
                          info.num_outs_ana);
    };
    EXPECT_EQ(fields(parent), std::tuple(&silent_tick, 0u, 2u, &idle_tock, 3u, 4u));
    EXPECT_EQ(fields(child), std::tuple(&silent_tick, 0u, 2u, dl_tock_fn{}, 1u, 1u));
}

// A refused begin must leave no class open. The last three calls depend on that: the member
// imports complain that they stand outside begin and end, and class_end finds nothing to close.
TEST_F(Import, RefusesWhatIsOutOfPlace) {
    EXPECT_FALSE(type_engine_import_class_begin(env, &t_event, global));
    EXPECT_FALSE(type_engine_import_class_begin(env, "A", "No", global));
    EXPECT_FALSE(type_engine_import_ugen_begin(env, "B", "", global, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(
        type_engine_import_uana_begin(env, "C", "UGen", global, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(type_engine_import_mfun(env, function("int")));
    // This import returns an offset, so failure is a reserved value and not false.
    EXPECT_EQ(type_engine_import_mvar(env, "int", "x", false), kInvalidOffset);
    EXPECT_FALSE(type_engine_import_class_end(env));
    EXPECT_EQ(printed(), R"(during import: class 'Event' already imported...
undefined type 'No'...
... during import of class 'A'
imported class 'B' does not have a ugen as parent
imported class 'C' does not have a uana as parent
import error: import_mfun 'f' invoked between begin/end
import error: import_mvar 'x' invoked between begin/end
import: too many class_end called...
)");
}

TEST_F(Import, RefusesMalformedTypeNames) {
    uint32_t depth = 0;
    // The brackets are counted into depth and are not part of the path: two pairs give 2.
    EXPECT_EQ(type_path(*str2list("a.b_2.c[][]", depth)), "a.b_2.c");
    EXPECT_EQ(depth, 2);
    EXPECT_FALSE(str2list(""));

    // With a class open, the imports below can fail only for their malformed names and not for
    // being out of place.
    type_engine_import_class_begin(env, "A", "", global);
    EXPECT_FALSE(type_engine_import_mfun(env, function("a-b")));
    // The message counts arguments from 1, so the bad type of y is reported at '2'.
    EXPECT_FALSE(type_engine_import_sfun(env, function("int", {{"int", "x"}, {"a..b", "y"}})));
    // Brackets on both the type and the name are refused, whereas either place alone is accepted.
    EXPECT_FALSE(type_engine_import_mfun(env, function("int", {{"int[]", "x[]"}})));
    EXPECT_FALSE(type_engine_import_svar(env, "int.", "x", false, nullptr));
    type_engine_import_class_end(env);
    EXPECT_EQ(printed(), R"(illegal character '-' in path 'a-b'...
...during function import 'f' (type)...
path 'a..b' must not begin or end with '.'
...at argument '2'...
...during function import 'f' (arg_list)...
array subscript specified incorrectly for built-in module
...during function import 'f' (arg_list)...
path 'int.' must not begin or end with '.'
... during svar import 'A.x'...
)");
}

// The record also offers a constructor and a member variable. The constructor would fail the test
// if it ran, and the script that names hidden must not compile.
TEST_F(Import, TakesOnlyFunctionsAndStaticVariablesFromAQueryRecord) {
    ASSERT_TRUE(load_module(
        env,
        [](Murvo_DL_Query* query) {
            // Static because the class refers to this variable after the query function has
            // returned, and the script reads it later.
            static Slot rate;
            rate.integer = query->srate;
            query->begin_class(query, "Lib", "Event");
            query->add_ctor(query, [](Murvo_Object*, const Slot*, Murvo_VM_Shred*) { ADD_FAILURE(); });
            query->add_mvar(query, "int", "hidden", false);
            query->add_svar(query, "int", "rate", true, &rate);
            query->add_sfun(query, twice, "int", "twice");
            // The argument belongs to the function added just before it, so the order of these
            // calls matters.
            query->add_arg(query, "int", "n");
            return query->end_class(query);
        },
        "lib"));
    spork("Lib lib; lib.signal(); <<< Lib.twice(lib.rate) >>>;");
    vm.run(1);
    // The query saw a sample rate of 44100, and twice that is 88200.
    EXPECT_THAT(lines(), ElementsAre("88200 :(int)"));
    EXPECT_FALSE(compiler.go("t", "Lib lib; lib.hidden;"));
}

TEST_F(Import, NamesTheModuleThatFailed) {
    // Declares a class whose parent does not exist, so the query itself goes through and the
    // failure comes when the class is imported.
    const dl_query_fn orphan = [](Murvo_DL_Query* query) {
        query->begin_class(query, "A", "No");
        return query->end_class(query);
    };
    EXPECT_FALSE(load_module(
        env, [](Murvo_DL_Query*) { return false; }, "one"));
    // The target namespace is looked up before the classes, so the report names Nowhere and says
    // nothing of the missing parent No.
    EXPECT_FALSE(load_module(env, orphan, "two", "Nowhere"));
    // Without a target the module goes into global, and this time the import gets as far as class
    // A and its unknown parent.
    EXPECT_FALSE(load_module(env, orphan, "three"));
    EXPECT_EQ(printed(), R"(internal error loading module 'global.one'...
undefined type 'Nowhere'...
...(in object import '[null]' in DLL 'two')
internal error loading module 'Nowhere.two'...
undefined type 'No'...
undefined super class 'No' in definition of class 'A'
...(in object import '[empty]' in DLL 'three')
internal error loading module 'global.three'...
)");
}

}  // namespace
}  // namespace murvo::test
