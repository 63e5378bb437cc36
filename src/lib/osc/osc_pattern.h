// Address patterns of Open Sound Control.
#pragma once

#include <string_view>

namespace murvo {

/// Whether the pattern matches the whole text:
///
///     ?  any character      [a-cx]  one of a set       {one,two}  one of the words
///     *  any run            [!a-c]  none of a set      \c         the character c
///
/// '/' is a character like any other. A faulty pattern is reported and matches nothing. Patterns come from
/// the network, so the work is bounded by the product of the two lengths.
bool PatternMatch(std::string_view pattern, std::string_view text);

}  // namespace murvo
