/*
 * Decides whether a pattern matches a text without backtracking. PatternMatch compares the plain
 * start directly and gives the rest to Matcher, which keeps a flag for each text position where
 * the pattern so far can end. Each item other than '*' reads the flags in ends_ and writes
 * next_ends_, and the two are then swapped. The text matches if the flag behind its last character
 * is set when the pattern is used up.
 */
#include "lib/osc/osc_pattern.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/murvo_errmsg.h"

namespace murvo {
namespace {

/// `set` is what stands between the brackets.
bool in_set(std::string_view set, unsigned char c) {
    const bool negated = set.starts_with('!');
    if (negated) set.remove_prefix(1);
    while (!set.empty()) {
        // A range needs a character on both sides of the '-': "a-cx" is a to c and then x, while
        // "a-" is two plain characters. With `last` 0 the test below is for equality.
        const size_t last = set.size() >= 3 && set[1] == '-' ? 2 : 0;
        if (static_cast<unsigned char>(set[0]) <= c && c <= static_cast<unsigned char>(set[last]))
            return !negated;
        set.remove_prefix(last + 1);
    }
    return negated;
}

/// Follows every way through the text at once, in place of backtracking: it keeps the positions at which the
/// part of the pattern read so far can end, and moves them all on for each further item.
class Matcher {
public:
    // One flag more than there are characters, since a match can also end behind the last one.
    explicit Matcher(std::string_view text) : text_(text), ends_(text.size() + 1), next_ends_(ends_.size()) {
        ends_[0] = true;
    }

    bool matches(std::string_view pattern) {
        while (!pattern.empty()) {
            const size_t used = take_item(pattern);
            // Each item is at least one character long, so 0 is free to mean failure and the loop
            // always moves on.
            if (used == kFailed) return false;
            pattern.remove_prefix(used);
        }
        return ends_.back();
    }

private:
    static constexpr size_t kFailed = 0;

    /// Returns the length of the pattern's first item.
    size_t take_item(std::string_view pattern) {
        const auto first_end = std::ranges::find(ends_, true);
        if (pattern[0] == '*') {
            // The run may take any number of characters: with "abc" and the earliest flag at 1,
            // flags 1, 2 and 3 are set.
            std::fill(first_end, ends_.end(), true);
            return std::min(pattern.find_first_not_of('*'), pattern.size());
        }
        // Every other item needs some text to be left.
        if (first_end >= ends_.end() - 1) return kFailed;

        // After a swap this vector still holds the flags from an earlier item.
        std::ranges::fill(next_ends_, false);
        const size_t used = advance(pattern);
        ends_.swap(next_ends_);
        return used;
    }

    size_t advance(std::string_view pattern) {
        switch (pattern[0]) {
        case '?': pass_character([](char) { return true; }); return 1;
        case '[':
        case '{': return pass_group(pattern);
        case ']':
        case '}': return report("spurious", pattern);
        case '\\':
            if (pattern.size() == 1) return kFailed;
            pass_character([&](char c) { return c == pattern[1]; });
            return 2;
        default: pass_character([&](char c) { return c == pattern[0]; }); return 1;
        }
    }

    size_t pass_group(std::string_view pattern) {
        const bool is_set = pattern[0] == '[';
        // The first closing bracket ends the group, so groups do not nest and '\' does not escape
        // inside them.
        const size_t close = pattern.find(is_set ? ']' : '}');
        if (close == pattern.npos) return report("unterminated", pattern);
        const std::string_view inside = pattern.substr(1, close - 1);
        if (is_set) {
            pass_character([&](char c) { return in_set(inside, c); });
        } else {
            pass_alternatives(inside);
        }
        return close + 1;
    }

    void pass_character(auto accepts) {
        for (size_t at = 0; at < text_.size(); ++at) next_ends_[at + 1] = ends_[at] && accepts(text_[at]);
    }

    void pass_alternatives(std::string_view list) {
        // The `<=` admits an empty last word, as in "a,". Words may set several ends: "{a,ab}" on
        // "abc" flags 1 and 2. For the last word find gives npos, and substr cuts the count to
        // what is left.
        for (size_t start = 0; start <= list.size();) {
            const std::string_view word = list.substr(start, list.find(',', start) - start);
            for (size_t at = 0; at < text_.size(); ++at) {
                if (ends_[at] && text_.substr(at).starts_with(word)) next_ends_[at + word.size()] = true;
            }
            start += word.size() + 1;
        }
    }

    static size_t report(const char* fault, std::string_view pattern) {
        print_err("[murvo](via OSC): %s %c in pattern \".../%s/...\"\n", fault, pattern[0],
                  std::string(pattern).c_str());
        return kFailed;
    }

    std::string_view text_;
    std::vector<char> ends_;
    std::vector<char> next_ends_;
};

}  // namespace

bool PatternMatch(std::string_view pattern, std::string_view text) {
    // Most addresses are plain, and most patterns start that way.
    const size_t plain = pattern.find_first_of("?*[]{}\\");
    if (plain == pattern.npos) return pattern == text;
    return text.starts_with(pattern.substr(0, plain)) &&
           Matcher(text.substr(plain)).matches(pattern.substr(plain));
}

}  // namespace murvo
