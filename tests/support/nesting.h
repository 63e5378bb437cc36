// Texts that nest, in every way that a text can open a level.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/util_string.h"

namespace murvo::test {

/// Each repetition of `opening` and of `closing` opens a level of nesting at the token after each "`". In
/// them "@" stands for the count. `around` holds the text before and after the nesting, split at "|", in
/// which each "`" opens a level too.
struct Nesting {
    std::string opening, core, closing = "", end = ";", around = "|";

    /// The text of `count` repetitions, with the core in `brackets` brackets, each of which opens a level.
    /// Fills `marks` with the position in the text of each "`".
    std::string text(int count, std::vector<int>& marks, int brackets = 0) const {
        std::string all = "int x, a[1]; fun int f(int n) { return n; } ";
        const auto add = [&](std::string_view piece, int index) {
            for (const char c : piece) {
                if (c == '`') {
                    marks.push_back(int(all.size()) + 1);
                } else {
                    all += c == '@' ? itoa(index) : std::string(1, c);
                }
            }
        };
        const size_t split = around.find('|');
        add(std::string_view(around).substr(0, split), 0);
        for (int i = 0; i < count; ++i) add(opening, i);
        for (int i = 0; i < brackets; ++i) add("`(", 0);
        all += core;
        all += std::string(size_t(brackets), ')');
        for (int i = 0; i < count; ++i) add(closing, i);
        add(std::string_view(around).substr(split + 1), 0);
        return all + end;
    }

    /// The text that nests `levels` deep, no fewer than `around` opens: whole repetitions, and the core in
    /// brackets for the levels that make no whole one. Each shape that opens more than one level at each
    /// repetition has an expression for its core.
    std::string text_of_depth(int levels, std::vector<int>& marks) const {
        const int repeated = std::max(0, levels - levels_in(around)), each = levels_in(opening + closing);
        return text(repeated / each, marks, repeated % each);
    }

private:
    static int levels_in(std::string_view piece) { return int(std::ranges::count(piece, '`')); }
};

/// Every way of opening a level, and operands that pass through every class of binary operator on the way,
/// which nest without opening levels.
inline const std::vector<Nesting> kShapes = {
    {"`(", "1", ")"},
    {"1+`(", "1", ")"},
    {"f`(", "1", ")"},
    {"a`[", "0", "]"},
    {"`[", "1", "]"},
    {"`#(", "1", ",1).re"},
    {"`<<<", "1", " >>>"},
    {"x`?x:", "x"},
    {"`- ", "1"},
    {"`!", "1"},
    {"`(int v@`[", "1", "]).size()"},
    {"`(`new int`[", "1", "]).size()"},
    {"", "int grid", "`[1]"},
    {"`{", "", "}"},
    {"`if(x){", "", "}"},
    {"`for(;x;)", ""},
    {"`do ", ";", "while(x);"},
    {"1||1&&1|1^1&1==1<1<<1+1*`(", "1", ")"},
    {"x`?1||1&&1|1^1&1==1<1<<1+1*`(", "1", "):x"},
    {"1||1&&1|1^1&1==1<1<<1+1*f`(", "1", ")"},
    {"1||1&&1|1^1&1==1<1<<1+1*a`[", "0", "]"},
    {"1||1&&1|1^1&1==1<1<<1+1*`-`(", "1", ")"},
    // Conditions of `&&` and `||` whose right operands nest, and targets of assignment that do.
    {"x&&`(", "x", ")", "", "`if(|){}"},
    {"x||x&&`(", "x", ")", "", "`while(|){}"},
    {"`(x`?", "x", ":x)", ";", "1=>|"},
    // Classes in classes: bare, and with a member or a method before or after the class inside, or with a
    // member, a method and a constructor's statement at each level.
    {"`class N@{", "", "}"},
    {"`class N@{int m;", "", "}"},
    {"`class N@{", "", "int m;}"},
    {"`class N@{fun int m(){return 1;}", "", "}"},
    {"`class N@{", "", "fun int m(){return 1;}}"},
    {"`class N@{int m;fun int g(int p){return p+m;}m++;", "", "}"},
};

/// The shapes, and those that are statements again inside a function.
inline std::vector<Nesting> shapes_and_functions() {
    std::vector<Nesting> shapes = kShapes;
    for (const Nesting& shape : kShapes) {
        if (shape.opening.starts_with("`class")) continue;
        Nesting in_function = shape;
        const size_t split = shape.around.find('|');
        in_function.around = "fun void g(){" + shape.around.substr(0, split + 1) +
                             shape.around.substr(split + 1) + shape.end + "}";
        in_function.end = "";
        shapes.push_back(in_function);
    }
    return shapes;
}

}  // namespace murvo::test
