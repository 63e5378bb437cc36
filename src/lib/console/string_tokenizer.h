// Splits a line into its words and hands them out in order or by number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace murvo {

class StrTok {
public:
    void set(std::string_view line) {
        constexpr std::string_view kBlanks = " \t\n\v\f\r";
        words_.clear();
        reset();
        for (size_t start, end = 0; (start = line.find_first_not_of(kBlanks, end)) != line.npos;) {
            end = line.find_first_of(kBlanks, start);
            words_.emplace_back(line.substr(start, end - start));
        }
    }

    void reset() { position_ = 0; }
    bool more() const { return position_ < size(); }
    int size() const { return static_cast<int>(words_.size()); }

    // Where there is no word, these give the empty text.
    std::string next() { return more() ? words_[position_++] : ""; }
    std::string get(int index) const { return index >= 0 && index < size() ? words_[index] : ""; }

private:
    std::vector<std::string> words_;
    int position_ = 0;
};

}  // namespace murvo
