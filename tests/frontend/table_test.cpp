#include <gmock/gmock.h>

#include <cstdlib>

#include "frontend/murvo_table.h"

namespace murvo::test {
namespace {

TEST(Symbols, AreOneRecordForEachText) {
    EXPECT_EQ(str_hash("a\xe9"), 97u * 65599 - 23);
    // More names than buckets, so some must share one.
    std::vector<S_Symbol> symbols;
    for (int i = 0; i < 70000; ++i) symbols.push_back(insert_symbol(std::to_string(i)));
    for (int i = 0; i < 70000; ++i) {
        ASSERT_EQ(insert_symbol(std::to_string(i)), symbols[i]);
        ASSERT_EQ(S_name(symbols[i]), std::to_string(i));
    }
    EXPECT_EQ(insert_symbol(""), insert_symbol(""));
}

TEST(ScopedTable, RestoresHiddenBindingsWhenAScopeEnds) {
    int outer, first, second;
    TAB_table_ table(1);
    S_enter2(table, "x", &outer);
    table.beginScope();
    S_enter2(table, "x", &first);
    S_enter2(table, "y", &second);
    EXPECT_EQ(S_look2(table, "x"), &first);
    EXPECT_EQ(table.topv(), &second);

    std::vector<void*> shown;
    table.dump([&](const void*, void* value) { shown.push_back(value); });
    EXPECT_THAT(shown, testing::ElementsAre(&second, &first, nullptr, &outer));

    table.endScope();
    EXPECT_EQ(S_look2(table, "x"), &outer);
    EXPECT_EQ(S_look2(table, "y"), nullptr);
    EXPECT_EQ(table.pop(), insert_symbol("x"));
}

TEST(ScopedTable, ComparesKeysWithTheGivenFunctions) {
    TAB_table_ table(7, str_eq,
                     [](const void* key) -> size_t { return str_hash(static_cast<const char*>(key)); });
    char* copy = cc_str("key");
    table.enter("key", &table);
    EXPECT_EQ(table.look(copy), &table);
    std::free(copy);

    EXPECT_EQ(checked_malloc(0), nullptr);
    EXPECT_TRUE(U_BoolList(false, U_BoolList(true, nullptr))->tail->head);
}

}  // namespace
}  // namespace murvo::test
