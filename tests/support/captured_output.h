// Records what the process prints through `stdout` and `stderr`, from any thread.
//
// The descriptors are left alone and the text is passed on to them, so that a crash or a sanitizer's report
// is still seen, together with what led to it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace murvo::test {

class CapturedOutput {
public:
    CapturedOutput();
    CapturedOutput(const CapturedOutput&) = delete;
    ~CapturedOutput();

    /// Both streams together, in the order in which they were flushed.
    std::string text() const;
    std::string out() const;
    std::string err() const;

    /// Forgets what has been printed so far.
    void clear();

private:
    size_t first_write_ = 0;
};

/// The lines of a text, without their line ends and trailing blanks.
std::vector<std::string> split_lines(std::string_view text);

}  // namespace murvo::test
