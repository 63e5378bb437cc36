// Type relations, scopes, contexts and name lookup.

#include <malloc.h>

#include "checker_fixture.h"
#include "frontend/murvo_lookup.h"

namespace murvo::test {
namespace {

using testing::ElementsAre;
using Types = CheckerFixture;

TEST_F(Types, AreComparedByWhatTheyDescribe) {
    // Two calls with the same arguments must give types that compare equal, so the checks below
    // depend on the element and the depth and not on passing one pointer twice.
    const auto array = [&](Murvo_Type& element, int depth) {
        return new_array_type(env, &t_array, depth, &element, env.curr);
    };
    EXPECT_EQ(array(t_int, 2)->str(), "int[][]");
    EXPECT_TRUE(equals(array(t_float, 1), array(t_float, 1)));
    EXPECT_FALSE(equals(array(t_float, 1), array(t_int, 1)));
    EXPECT_FALSE(equals(array(t_int, 1), array(t_int, 2)));
    // An array is an object whatever it holds, but it is not its element type. Arrays do not
    // follow their elements either: t_uana descends from t_ugen, as the common ancestor below
    // shows, yet an array of the one is not an array of the other.
    EXPECT_TRUE(isa(array(t_ugen, 1), &t_object));
    EXPECT_FALSE(isa(array(t_ugen, 1), &t_ugen));
    EXPECT_FALSE(isa(array(t_uana, 1), array(t_ugen, 1)));
    EXPECT_TRUE(isobj(array(t_dur, 1)) && isobj(&t_void) && isprim(&t_dur) && isprim(&t_polar));

    // The null type fits object types such as string and itself, but no primitive like int, and
    // the relation runs one way only: an object is not a null.
    EXPECT_TRUE(isa(&t_null, &t_string) && isa(&t_null, &t_null));
    EXPECT_FALSE(isa(&t_null, &t_int) || isa(&t_object, &t_null));
    // The ancestor may be one of the two arguments, as with t_ugen here, or a third type, as with
    // t_io. Unrelated primitives have none and give a null pointer.
    EXPECT_EQ(type_engine_find_common_anc(&t_ugen, &t_uana), &t_ugen);
    EXPECT_EQ(type_engine_find_common_anc(&t_fileio, &t_mzerr), &t_io);
    EXPECT_EQ(type_engine_find_common_anc(&t_int, &t_float), nullptr);

    Murvo_Type* emptied = array(t_int, 1);
    emptied->reset();
    EXPECT_TRUE(equals(emptied, &t_void));
}

TEST(Namespaces, KeepWhatWasCommittedAndForgetWhatWasRolledBack) {
    Murvo_Value kept(&t_int, "kept"), lost(&t_int, "lost"), local(&t_int, "local");
    Murvo_Namespace outer, inner;
    // The inner namespace holds nothing of its own, so whatever it finds must have come through
    // the parent.
    inner.parent = &outer;
    outer.value_scope.add("kept", &kept);
    outer.commit();
    outer.value_scope.add("lost", &lost);
    // A value added after the commit can already be looked up, but it is not listed among the
    // values until it is committed.
    EXPECT_THAT(outer.get_values(), ElementsAre(&kept));
    EXPECT_EQ(outer.lookup_value("lost", Climb::Block), &lost);
    EXPECT_EQ(inner.lookup_value("lost", Climb::Outward), &lost);
    EXPECT_EQ(inner.lookup_value("lost", Climb::Members), nullptr);

    // With a block open, each climb gives a different answer: Block sees only the new block,
    // Outward starts there and goes on to the older levels, and Members passes over the block to
    // the namespace's own values.
    outer.value_scope.push();
    outer.value_scope.add("kept", &local);
    EXPECT_EQ(outer.lookup_value("lost", Climb::Block), nullptr);
    EXPECT_EQ(outer.lookup_value("kept", Climb::Outward), &local);
    EXPECT_EQ(outer.lookup_value("kept", Climb::Members), &kept);
    outer.value_scope.pop();

    // Only what was added since the last commit goes, so "lost" disappears and "kept" stays.
    outer.rollback();
    EXPECT_EQ(outer.lookup_value("lost", Climb::Outward), nullptr);
    EXPECT_EQ(outer.lookup_value("kept", Climb::Outward), &kept);
}

TEST(Scopes, FindANameInTheInnermostBlockThatHoldsItAndUncoverTheOuterOneWhenItCloses) {
    // Four different values share one name, so the pointer that comes back tells which declaration
    // was found.
    Murvo_Value file(&t_int, "a"), outer(&t_int, "a"), inner(&t_int, "a"), again(&t_int, "a"), b(&t_int, "b");
    const S_Symbol a = insert_symbol("a");
    Murvo_Scope<Murvo_Value> scope;
    scope.add(a, &file);
    scope.push();
    scope.add(a, &outer);
    // Two pushes in a row leave an empty block in the middle. The levels are then: file, outer,
    // nothing, and last the block that gets inner, again and b.
    scope.push();
    scope.push();
    scope.add(a, &inner);
    // A second declaration in the same block takes the place of the first, and a single pop later
    // removes both.
    scope.add(a, &again);
    scope.add("b", &b);
    EXPECT_EQ(scope.lookup(a, Climb::Block), &again);
    EXPECT_EQ(scope.lookup(a, Climb::Outward), &again);
    EXPECT_EQ(scope.lookup(a, Climb::Members), &file);

    scope.pop();
    // The empty block is now the innermost one. Block stops there and finds nothing, while Outward
    // passes through it to the outer value.
    EXPECT_EQ(scope.lookup(a, Climb::Block), nullptr);
    EXPECT_EQ(scope.lookup(a, Climb::Outward), &outer);
    EXPECT_EQ(scope.lookup(insert_symbol("b"), Climb::Outward), nullptr);
    scope.pop();
    EXPECT_EQ(scope.lookup(a, Climb::Block), &outer);
    scope.pop();
    EXPECT_EQ(scope.lookup(a, Climb::Block), &file);
    EXPECT_EQ(scope.lookup(a, Climb::Outward), &file);
}

TEST(Scopes, GiveBackTheStorageOfTheirBlocksWhenTheLastCloses) {
    // A file's namespace lives as long as the engine, long after its blocks have closed.
    constexpr int kNames = 10000;
    std::vector<S_Symbol> names;
    // The symbols are made before the first measurement, so that the memory of the symbol table
    // does not count as the scope's.
    for (int i = 0; i < kNames; ++i) names.push_back(insert_symbol("n" + std::to_string(i)));
    Murvo_Value value(&t_int, "n");
    Murvo_Scope<Murvo_Value> scope;
    const auto heap_in_use = [] { return static_cast<long>(mallinfo2().uordblks); };

    const long before = heap_in_use();
    {
        // The probe takes 80,000 bytes with pointers of 8 bytes. If the figure does not rise by
        // that much, mallinfo2 is not describing the heap in use and the test would prove nothing.
        // The braces free the probe before the scope is filled.
        const std::vector<char> probe(kNames * sizeof(void*));
        if (heap_in_use() - before < static_cast<long>(probe.size())) GTEST_SKIP() << "not glibc's heap";
    }
    scope.push();
    for (const S_Symbol name : names) scope.add(name, &value);
    scope.push();
    // One name is hidden by an inner block as well, so the closing also has to uncover an outer
    // entry before everything goes.
    scope.add(names.front(), &value);
    scope.pop();
    scope.pop();
    EXPECT_EQ(scope.lookup(names.back(), Climb::Outward), nullptr);
    // A map that is only cleared keeps a bucket for each name, 80 KB. The allocator counts the small chunks
    // that it caches for reuse as in use, a few KB.
    EXPECT_LT(heap_in_use() - before, static_cast<long>(kNames * sizeof(void*) / 4));

    // Giving the storage back must leave the scope usable: a new block takes names again and shows
    // none of the old ones.
    scope.push();
    scope.add(names.back(), &value);
    EXPECT_EQ(scope.lookup(names.back(), Climb::Block), &value);
    EXPECT_EQ(scope.lookup(names.front(), Climb::Outward), nullptr);
    scope.pop();
}

TEST_F(Types, AnElseIfSeesWhatWasDeclaredBeforeItOutsideTheBlocksOfTheBranches) {
    // Names from a condition, k and n, reach every later branch, and so does m, because a
    // declaration without braces opens no block of its own. The refused texts show the limits:
    // braces hide x, y and i, and the end of the whole statement hides z.
    expect_accepted({"if ((1 => int k) == 1) int m; else if (k + m => int n) n; else k + m + n;"});
    expect_refused({
        {"if (1) { int x; } else if (x) {}", "undefined variable 'x'..."},
        {"if (1) {} else if (1) { int y; } else if (1) {} else y;", "undefined variable 'y'..."},
        {"if (1) {} else if (1) { if (1) int i; else if (i) {} } else i;", "undefined variable 'i'..."},
        {"if (1) int z; else if (1) {} z;", "undefined variable 'z'..."},
    });
}

TEST(Contexts, CommitOrRollBackTheirCandidatesOnce) {
    Murvo_Context context(nullptr, "t");
    Murvo_Namespace* nspc = context.new_Murvo_Namespace();
    Murvo_Func* func = context.new_Murvo_Func();
    nspc->type_scope.add("T", &t_int);
    context.add_commit_candidate(nspc);
    context.commit();
    nspc->func_scope.add("f", func);
    // The commit used up the list of candidates, so this rollback has nothing to act on and "f"
    // stays, although it was added after the commit.
    context.rollback();
    EXPECT_EQ(nspc->lookup_func("f", Climb::Block), func);

    // Once the namespace is registered again, the rollback reaches it. It drops "f" and leaves
    // "T", which the earlier commit had made permanent.
    context.add_commit_candidate(nspc);
    context.rollback();
    EXPECT_EQ(nspc->lookup_func("f", Climb::Block), nullptr);
    EXPECT_THAT(nspc->get_types(), ElementsAre(&t_int));
    EXPECT_TRUE(nspc->get_funcs().empty());
}

TEST_F(Types, OnlyThePublicClassOfATextThatCompiledOutlivesIt) {
    EXPECT_FALSE(check("public class A {} oops;"));
    type_engine_check_prog(env, murvo_parse("t", "public class A {} fine;"), "t");
    EXPECT_THAT(messages(), testing::EndsWith("undefined variable 'fine'...\n"));
    output.clear();
    // Declaring A again without any complaint shows that neither of the two failed texts left its
    // class behind.
    type_engine_check_prog(env, murvo_parse("t", "public class A extends Event { A @ next; } A a;"), "t");
    EXPECT_EQ(messages(), "");

    ASSERT_TRUE(check("int count; class Helper {} public class A { Helper h; count++; class Inner {} }"));
    // A later text may declare its own A over the public one, whereas a second public A is refused
    // below.
    expect_accepted({"A a; <A.Inner> b; class B extends A {} new <B.Inner>;", "class A {}"});
    expect_refused({
        {"count;", "undefined variable 'count'..."},
        {"Helper h;", "undefined type 'Helper'...\n... in declaration ..."},
        {"public class A {}", "class/type 'A' is already defined in namespace 'global'"},
        {"<A.No.More> x;",
         "undefined type 'No.More'...\n...(cannot find class 'No' in namespace 'A')\n... in declaration ..."},
        {"class Helper {} A a; a.h @=> Helper h;",
         "cannot assign '@=>' on types 'Helper' @=> 'Helper'...\n...(reason: --- incompatible types for "
         "assignment)"},
    });
}

TEST_F(Types, OldClassNamesFollowTheDeprecationLevel) {
    ASSERT_TRUE(check("public class New { static int x; }"));
    type_engine_register_deprecate(env, "old", "Gone");
    // Registering a name again replaces its successor, so "New" wins over "Gone".
    type_engine_register_deprecate(env, "old", "New");
    EXPECT_EQ(type_engine_get_deprecate(env, "old"), "New");
    EXPECT_EQ(type_engine_get_deprecate(env, "New"), std::nullopt);

    const std::string warning = "deprecated: 'old' --> use: 'New'...\n";
    const std::string undefined = "undefined type 'old'...\n... in declaration ...\n";
    // Each row holds a level, the output when the old name is used as a type, and the output when
    // it is used as a value. At level 0 the type is refused but the value still works with a
    // warning, level 1 warns for both, and level 2 accepts both silently.
    for (const auto& [level, as_type, as_value] :
         {std::tuple<int, std::string, std::string>{0, undefined, warning},
          {1, warning, warning},
          {2, "", ""}}) {
        env.deprecation_level = level;
        EXPECT_EQ(check("old o;") != nullptr, level > 0);
        EXPECT_EQ(messages(), as_type);
        EXPECT_TRUE(check("old.x;"));
        EXPECT_EQ(messages(), as_value);
    }
}

TEST_F(Types, NamespacePathsMayBeginWithGlobal) {
    const auto find = [&](std::initializer_list<const char*> names) {
        a_Id_List_ path;
        for (const char* name : names) path.names.push_back(insert_symbol(name));
        return type_engine_find_nspc(env, path);
    };
    // An empty path and a lone "global" both mean the global namespace. In a longer path the
    // leading "global" is passed over, so the next name is looked up from there.
    EXPECT_EQ(find({}), env.global());
    EXPECT_EQ(find({"global"}), env.global());
    EXPECT_EQ(find({"global", "Event"}), t_event.info);
    // The second path is tried only because the first gives null, and so the two messages below
    // come in this order.
    EXPECT_FALSE(find({"int"}) || find({"StdOut"}));
    EXPECT_EQ(messages(),
              "primitive type 'int' has no namespace and cannot be extended...\n"
              "internal error: type 'StdOut' without namespace...\n");
}

}  // namespace
}  // namespace murvo::test
