// Runs every script that the README and the documents show, which is every block fenced as "murvo". One with
// "// expect:" comments is judged as a test, and any other as an example.

#include <gtest/gtest.h>

#include "runner/judge.h"
#include "support/captured_output.h"
#include "support/files.h"

namespace murvo::test {
namespace {

// A line that holds this anywhere opens or closes a block, so indented fences count too.
constexpr std::string_view kFence = "```";

// line_number is the 1-based line of the opening fence, where a failure is reported. language is
// all that follows the backticks on that line.
struct Block {
    int line_number;
    std::string language, text;
};

// Fences toggle between outside and inside, so a block left open runs to the end of the document.
std::vector<Block> fenced_blocks(const std::string& document) {
    std::vector<Block> blocks;
    bool inside = false;
    for (int line_number = 1; const std::string& line : split_lines(document)) {
        if (const size_t fence = line.find(kFence); fence != line.npos) {
            inside = !inside;
            if (inside) blocks.push_back({line_number, line.substr(fence + kFence.size()), ""});
        } else if (inside) {
            blocks.back().text += line + '\n';
        }
        ++line_number;
    }
    return blocks;
}

std::vector<std::filesystem::path> documents() {
    std::vector paths = {source("README.md")};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source("docs"))) {
        if (entry.path().extension() == ".md") paths.push_back(entry.path());
    }
    return paths;
}

// Returns what is wrong with the block, or an empty string when it passes or is in another
// language.
std::string check(const Block& block) {
    if (block.language.empty())
        return "name the block's language (murvo, sh, text...), so that no script is missed";
    if (block.language != "murvo") return "";
    const Script script(block.text);
    // Named, so that it lasts until the script has run.
    const TempFolder folder;
    return script.expectations.empty() ? check_example(script) : check_test(script);
}

TEST(Documents, ShowScriptsThatRun) {
    int scripts = 0;
    for (const std::filesystem::path& path : documents()) {
        for (const Block& block : fenced_blocks(read_file(path))) {
            scripts += block.language == "murvo";
            const std::string fault = check(block);
            if (!fault.empty()) ADD_FAILURE_AT(path.c_str(), block.line_number) << fault;
        }
    }
    // Without this, the test would also pass if no block were recognised as a script.
    EXPECT_GT(scripts, 0);
}

}  // namespace
}  // namespace murvo::test
