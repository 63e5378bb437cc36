// Holds the reference in docs/classes against the engine.
//
// A heading "### A, B" begins a section on those classes. In its tables, the first cell of a row names
// methods, members or constants in backticks, and a number in a "Default" column is what a new object reads
// back.

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "base/util_string.h"
#include "host/entry.h"
#include "runner/judge.h"
#include "support/captured_output.h"
#include "support/files.h"
#include "support/native_classes.h"

namespace murvo::test {
namespace {

using Texts = std::vector<std::string>;
/// The names that a class's sections give, each with its default or an empty text.
using Entries = std::map<std::string, std::string>;
using Reference = std::map<std::string, Entries>;

/// The first group of each match.
Texts find_all(const std::string& text, const std::regex& pattern) {
    return {std::sregex_token_iterator(text.begin(), text.end(), pattern, 1), {}};
}

void read_page(const std::string& page, Reference& reference) {
    static const std::regex kWord(R"((\w+))"), kCell(R"(\|([^|]*))"), kName(R"(`(?:[\w\[\]]+ )?(\w+)[(`])");
    static const std::regex kNumber(R"(-?[\d.]+(::\w+)?)");
    Texts classes;
    bool has_defaults = false;
    for (const std::string& line : split_lines(page)) {
        if (line.starts_with('#')) {
            classes = line.starts_with("### ") ? find_all(line, kWord) : Texts();
            for (const std::string& name : classes) reference.try_emplace(name);
        } else if (line.starts_with("| `")) {
            const Texts cells = find_all(line, kCell);
            const std::string value = trim(cells[1]);
            const bool is_default = has_defaults && std::regex_match(value, kNumber);
            for (const std::string& owner : classes) {
                for (const std::string& name : find_all(cells[0], kName)) {
                    reference[owner][name] = is_default ? value : "";
                }
            }
        } else if (line.starts_with("| ")) {
            has_defaults = line.find("| Default |") != line.npos;
        }
    }
}

Reference read_reference() {
    Reference reference;
    for (const auto& page : std::filesystem::directory_iterator(source("docs/classes"))) {
        read_page(read_file(page), reference);
    }
    return reference;
}

/// The parent of all arrays has a name that scripts cannot write.
std::string title_of(const Murvo_Type& type) {
    return &type == &t_array ? "array" : type.name;
}

/// Starts the engine. By the titles that the reference uses.
std::map<std::string, const Murvo_Type*> engine_classes() {
    murvomain(64, 44100);
    std::map<std::string, const Murvo_Type*> classes = {{title_of(t_array), &t_array}};
    for (const Murvo_Type* type : native_classes()) classes[title_of(*type)] = type;
    return classes;
}

/// An override need not be described again.
bool describes(Reference& reference, const Murvo_Type* type, const std::string& name) {
    return type && (reference[title_of(*type)].contains(name) || describes(reference, type->parent, name));
}

TEST(Reference, LeavesNothingOut) {
    Reference reference = read_reference();
    const auto classes = engine_classes();
    for (const auto& [title, type] : classes) EXPECT_TRUE(reference.contains(title)) << title;
    for (const auto& [title, type] : classes) {
        for (const std::string& name : own_names(*type)) {
            EXPECT_TRUE(describes(reference, type, name)) << title << '.' << name;
        }
    }
}

TEST(Reference, NamesOnlyWhatExists) {
    const auto classes = engine_classes();
    for (const auto& [title, entries] : read_reference()) {
        ASSERT_TRUE(classes.contains(title)) << title;
        for (const auto& [name, value] : entries) {
            EXPECT_TRUE(type_engine_find_value(classes.at(title), name)) << title << '.' << name;
        }
    }
}

TEST(Reference, GivesTheTrueDefaults) {
    // The reference rounds to two or three digits.
    std::string script = R"(
        fun void check(string name, float is, float given) {
            if (!(Std.fabs(is - given) <= 0.005 * Std.fabs(given) + 0.000001)) <<< name, "is", is >>>;
        }
        fun void check(string name, dur is, dur given) { check(name, is / samp, given / samp); }
    )";
    for (const auto& [title, entries] : read_reference()) {
        for (const auto& [name, value] : entries) {
            if (value.empty()) continue;
            script +=
                "check(\"" + title + '.' + name + "\", (new " + title + ")." + name + "(), " + value + ");\n";
        }
    }
    ASSERT_NE(script.find("SinOsc.freq"), script.npos);
    EXPECT_EQ(check_test(Script(script + "<<< \"all\", \"read\" >>>;  // expect: all read")), "");
}

}  // namespace
}  // namespace murvo::test
