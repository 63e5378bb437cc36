// The shell's user interface on standard input and output.
#pragma once

#include <optional>
#include <string>

#include "host/shell/murvo_shell.h"

namespace murvo {

class Murvo_Console final : public Murvo_Shell_UI {
public:
    bool next_command(const std::string& prompt, std::string& line) override;
    void next_result(const std::string& result) override;
};

/// Shows the prompt and reads a whole line, less its line end. Nothing at the end of input.
std::optional<std::string> io_readline(const std::string& prompt);
/// Where a line editor would keep its history. The console has none.
inline void io_addhistory(const std::string&) {}

}  // namespace murvo
