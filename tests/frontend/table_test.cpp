/*
 * Checks the scoped hash table and the symbols that serve as its keys, through the class, the
 * `TAB_` functions and the `S_` functions. Bindings form a stack as well as a lookup: a newer one
 * hides an older one with the same key, and removing it brings the older one back. Scopes are
 * marks on that stack, and ending one removes everything down to its mark.
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <utility>

#include "frontend/murvo_table.h"

namespace murvo::test {
namespace {

using testing::ElementsAre;
using testing::Pair;

TEST(Symbols, AreOneRecordForEachText) {
    // The last byte, 0xe9, counts as a signed char, 233 - 256 = -23. The hash is thus 97 * 65599 -
    // 23 = 6363080.
    EXPECT_EQ(str_hash("a\xe9"), 97u * 65599 - 23);
    // More names than buckets, so some must share one.
    std::vector<S_Symbol> symbols;
    for (int i = 0; i < 70000; ++i) symbols.push_back(insert_symbol(std::to_string(i)));
    // A second pass, after all insertions, shows that later names neither moved nor replaced
    // earlier records.
    for (int i = 0; i < 70000; ++i) {
        ASSERT_EQ(insert_symbol(std::to_string(i)), symbols[i]);
        ASSERT_EQ(S_name(symbols[i]), std::to_string(i));
    }
    EXPECT_EQ(insert_symbol(""), insert_symbol(""));
}

TEST(ScopedTable, RestoresHiddenBindingsWhenAScopeEnds) {
    int outer, first, second;
    // With size 1 all keys collide, so lookups must tell them apart by comparing.
    TAB_table_ table(1);
    S_enter2(&table, "x", &outer);
    table.beginScope();
    S_enter2(&table, "x", &first);
    S_enter2(&table, "y", &second);
    EXPECT_EQ(S_look2(&table, "x"), &first);
    EXPECT_EQ(table.topv(), &second);

    std::vector<void*> shown;
    table.dump([&](const void*, void* value) { shown.push_back(value); });
    // Newest first; the null is the value of the mark left by `beginScope`.
    EXPECT_THAT(shown, testing::ElementsAre(&second, &first, nullptr, &outer));

    table.endScope();
    EXPECT_EQ(S_look2(&table, "x"), &outer);
    EXPECT_EQ(S_look2(&table, "y"), nullptr);
    EXPECT_EQ(table.pop(), insert_symbol("x"));
}

TEST(ScopedTable, ComparesKeysWithTheGivenFunctions) {
    TAB_table_ table(7, str_eq,
                     [](const void* key) -> size_t { return str_hash(static_cast<const char*>(key)); });
    // A copy at another address, so the lookup can succeed only by comparing text. It is never
    // stored as a key and may be freed afterwards.
    char* copy = cc_str("key");
    table.enter("key", &table);
    EXPECT_EQ(table.look(copy), &table);
    std::free(copy);

    EXPECT_EQ(checked_malloc(0), nullptr);
    EXPECT_TRUE(U_BoolList(false, U_BoolList(true, nullptr))->tail->head);
}

TEST(TableOperations, BindAndShowNewestFirst) {
    int a, b, first, second, third;
    // These tables compare keys by address, which is why plain local variables can serve as keys.
    for (const TAB_table t : {TAB_empty(), TAB_empty2(1), S_empty(), S_empty2(2)}) {
        EXPECT_EQ(TAB_look(t, &a), nullptr);
        TAB_enter(t, &a, &first);
        TAB_enter(t, &b, &second);
        TAB_enter(t, &a, &third);
        EXPECT_EQ(TAB_look(t, &a), &third);
        EXPECT_EQ(TAB_topv(t), &third);

        // While a binding is shown, it and every newer one are off the table.
        std::vector<std::pair<void*, void*>> shown;  // each value, and what its key finds meanwhile
        // When `third` is shown, `a` already finds `first` again. The dump must put everything
        // back, as the pops below rely on it.
        TAB_dump(t, [&](const void* key, void* value) { shown.emplace_back(value, TAB_look(t, key)); });
        EXPECT_THAT(shown, ElementsAre(Pair(&third, &first), Pair(&second, nullptr), Pair(&first, nullptr)));

        EXPECT_EQ(TAB_pop(t), &a);
        EXPECT_EQ(TAB_look(t, &a), &first);
        EXPECT_EQ(TAB_topv(t), &second);
        EXPECT_EQ(TAB_pop(t), &b);
        EXPECT_EQ(TAB_look(t, &b), nullptr);
        EXPECT_EQ(TAB_pop(t), &a);
        EXPECT_EQ(TAB_look(t, &a), nullptr);
        TAB_delete(t);
    }

    const TAB_table texts = TAB_empty3(
        str_eq, [](const void* key) -> size_t { return str_hash(static_cast<const char*>(key)); }, 3);
    TAB_enter(texts, "key", &first);
    char* copy = cc_str("key");
    EXPECT_EQ(TAB_look(texts, copy), &first);
    std::free(copy);
    TAB_delete(texts);
}

// Each EXPECT_DEATH statement runs in a child process, so `t` stays unchanged here.
TEST(TableOperationsDeathTest, StopTheProcessOnAMisuse) {
    int key;
    const TAB_table t = TAB_empty2(1);
    EXPECT_DEATH(TAB_enter(nullptr, &key, &key), "Assertion `t && key' failed");
    EXPECT_DEATH(TAB_look(t, nullptr), "Assertion `t && key' failed");
    EXPECT_DEATH(TAB_topv(nullptr), "Assertion `t' failed");
    EXPECT_DEATH(TAB_pop(t), "murvo_table.*pop");

    // A show function that changes the table.
    TAB_enter(t, &key, &key);
    TAB_enter(t, &key, nullptr);
    EXPECT_DEATH(TAB_dump(t, [&](const void*, void*) { TAB_pop(t); }), "murvo_table.*dump");
    bool entered = false;
    const auto enter_once = [&](const void*, void*) {
        // `std::exchange` returns the old value, so only the first call adds a binding.
        if (!std::exchange(entered, true)) TAB_enter(t, &key, &key);
    };
    EXPECT_DEATH(TAB_dump(t, enter_once), "murvo_table.*dump");
    TAB_delete(t);
}

TEST(SymbolTable, EndsEachScopeAtItsOwnMark) {
    int outer, inner, innermost;
    const S_table t = S_empty();
    const S_Symbol x = insert_symbol("x");
    const auto bindings = [&] {
        std::vector<std::pair<std::string, void*>> all;
        S_dump(t, [&](S_Symbol key, void* value) { all.emplace_back(S_name(key), value); });
        return all;
    };
    S_enter(t, x, &outer);
    const auto before = bindings();

    S_beginScope(t);
    S_enter(t, x, &inner);
    // Binding the same value twice makes two entries, and both must go when the scope ends.
    S_enter(t, x, &inner);
    // An ordinary name with the mark's text does not end a scope.
    S_enter2(t, "<mark>", &inner);
    S_beginScope(t);
    S_enter(t, x, &innermost);
    // The two "<mark>" names differ in their values: null for a real mark, `&inner` for the
    // ordinary binding.
    EXPECT_THAT(bindings(), ElementsAre(Pair("x", &innermost), Pair("<mark>", nullptr),
                                        Pair("<mark>", &inner), Pair("x", &inner), Pair("x", &inner),
                                        Pair("<mark>", nullptr), Pair("x", &outer)));

    // Removes only `innermost` and its mark, so the ordinary "<mark>" binding survives until the
    // outer scope ends.
    S_endScope(t);
    EXPECT_EQ(S_look(t, x), &inner);
    EXPECT_EQ(S_look2(t, "<mark>"), &inner);
    S_endScope(t);
    EXPECT_EQ(bindings(), before);
    EXPECT_EQ(S_look(t, x), &outer);
    EXPECT_EQ(S_look2(t, "<mark>"), nullptr);
    EXPECT_EQ(S_pop(t), x);
    TAB_delete(t);
}

}  // namespace
}  // namespace murvo::test
