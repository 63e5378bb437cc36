// The query record and the module handle.

#include <gmock/gmock.h>

#include "base/murvo_errmsg.h"
#include "compiler/murvo_dl.h"
#include "support/captured_output.h"
#include "support/files.h"

namespace murvo::test {
namespace {

using testing::ElementsAre;

// Drives one query record through calls in the wrong order. Each misplaced call must print one
// line and leave the record as it was, so the six expected lines are checked first and then what
// Outer still holds.
TEST(QueryRecord, DropsDeclarationsThatAreOutOfPlace) {
    const dl_tick_fn tick = [](Murvo_UGen*, const float*, float*, size_t, double) { return true; };
    const dl_pmsg_fn pmsg = [](Murvo_Object*, const char*, const Slot*, Murvo_VM_Shred*) { return true; };
    const dl_dtor_fn dtor = [](Murvo_Object*, Murvo_VM_Shred*) {};
    EM_change_file({});
    const CapturedOutput output;
    Murvo_DL_Query query;
    query.add_mfun(&query, nullptr, "int", "early");
    EXPECT_FALSE(query.end_class(&query));

    // The pointer is kept across Inner's begin and end, because the checks below read Outer
    // through it. Ending Inner makes Outer the open class again, so "f" lands in Outer's mfuns.
    const Murvo_DL_Class* outer = query.begin_class(&query, "Outer", "");
    query.begin_class(&query, "Inner", "Event");
    query.end_class(&query);
    query.add_mfun(&query, nullptr, "int", "f");
    query.add_arg(&query, "int", "a");
    // A control between the arguments closes "f" to more of them. "b" is therefore refused, and
    // "f" keeps the single argument "a".
    query.add_ugen_ctrl(&query, nullptr, nullptr, "float", "freq");
    query.add_arg(&query, "int", "b");
    query.add_dtor(&query, dtor);
    // A second dtor is refused even when it is null, so the address of the first one survives.
    query.add_dtor(&query, nullptr);
    query.add_ugen_func(&query, tick, nullptr);
    // The tick is already taken, so the whole call is dropped, including its pmsg. That is why
    // ugen_pmsg is still null on the next line and can be set by a call of its own.
    query.add_ugen_func(&query, tick, pmsg);
    EXPECT_EQ(outer->ugen_pmsg, nullptr);
    query.add_ugen_func(&query, nullptr, pmsg);
    query.add_ugen_func(&query, nullptr, pmsg);
    EXPECT_TRUE(query.end_class(&query));

    EXPECT_THAT(split_lines(output.text()),
                ElementsAre("[murvo]: class import: add_mfun invoked without begin_class...",
                            "[murvo]: class import: end_class invoked without begin_class...",
                            "[murvo]: class import: add_arg can only follow 'ctor', 'mfun', 'sfun', 'arg'...",
                            "[murvo]: class import: multiple dtor added ...",
                            "[murvo]: class import: ugen_tick already defined...",
                            "[murvo]: class import: ugen_pmsg already defined..."));
    EXPECT_EQ(query.classes.size(), 1);
    EXPECT_EQ(outer->classes.front().name, "Inner");
    EXPECT_EQ(outer->mfuns.at(0).args.size(), 1);
    EXPECT_EQ(outer->dtor->addr, reinterpret_cast<dl_any_fn>(dtor));
    EXPECT_TRUE(outer->ugen_tick == tick && outer->ugen_pmsg == pmsg);
}

// Loads a module from a function instead of a library. The query runs on demand, is repeated after
// a failure, and is kept once it has succeeded.
TEST(ModuleHandle, QueriesAfreshUntilItHasSucceeded) {
    // Static because a lambda that becomes a plain function pointer cannot capture. It is reset by
    // hand, since it would keep its count if the test ran again in the same process.
    static int calls;
    calls = 0;
    Murvo_DLL dll("flaky");
    EXPECT_FALSE(dll.query());
    EXPECT_EQ(dll.last_error(), "dynamic link library not loaded for query...");

    EXPECT_TRUE(dll.load(
        [](Murvo_DL_Query* query) {
            query->begin_class(query, "A", "");
            // The first call stops at the count and leaves "A" open. The second goes on to
            // end_class and succeeds.
            return ++calls > 1 && query->end_class(query);
        },
        true));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(dll.query());
    EXPECT_EQ(dll.last_error(), "unsuccessful query in dll ''");
    ASSERT_TRUE(dll.query());
    // Both tries began a class "A", yet one is recorded, so nothing of the failed try is left.
    // This third query reuses the result, and the count stays at 2.
    EXPECT_EQ(dll.query()->classes.size(), 1);
    EXPECT_EQ(calls, 2);

    // A module loaded from a function has no library open, so looking up an address fails although
    // its queries work.
    EXPECT_FALSE(dll.get_addr("mz_query"));
    EXPECT_EQ(dll.last_error(), "cannot find addr from dynamic library - nothing open...");
    EXPECT_TRUE(dll.unload());
    EXPECT_FALSE(dll.unload());
    EXPECT_EQ(dll.last_error(), "cannot unload dynamic library - nothing open...");
}

TEST(ModuleHandle, FindsTheQueryFunctionOfASharedLibrary) {
    const std::string path = built("tests/sample_module.so");
    Murvo_DLL dll;
    EXPECT_FALSE(dll.load(path + ".missing", "mz_query"));
    EXPECT_THAT(dll.last_error(), testing::HasSubstr(".missing"));
    EXPECT_FALSE(dll.load(path, "other"));
    EXPECT_EQ(dll.last_error(), "no query function found in dll '" + path + "'");
    // The sample library exports only "_mz_query", so this load passes only if the lookup also
    // tries the name with a leading underscore. It uses the handle on which two loads have just
    // failed.
    ASSERT_TRUE(dll.load(path, "mz_query"));
    EXPECT_EQ(dll.query()->name, "sample");
}

}  // namespace
}  // namespace murvo::test
