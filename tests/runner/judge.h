// Runs a script in a fresh engine, in the working directory, and says what is wrong: nothing when all is
// well.
#pragma once

#include <string>

#include "runner/script.h"

namespace murvo::test {

/// A test has to print exactly the lines that it expects.
std::string check_test(const Script& script);

/// An example has to compile, make sound and report nothing.
std::string check_example(const Script& script);

}  // namespace murvo::test
