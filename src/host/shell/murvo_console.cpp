#include "host/shell/murvo_console.h"

#include <cstdio>

#include "base/murvo_errmsg.h"

namespace murvo {

std::optional<std::string> io_readline(const std::string& prompt) {
    print_out("%s", prompt.c_str());
    std::string line;
    for (int c; (c = std::getchar()) != '\n'; line += static_cast<char>(c)) {
        if (c == EOF) return line.empty() ? std::nullopt : std::optional(line);
    }
    return line;
}

bool Murvo_Console::next_command(const std::string& prompt, std::string& line) {
    const std::optional<std::string> typed = io_readline(prompt);
    line = typed.value_or("");
    if (!line.empty()) io_addhistory(line);
    return typed.has_value();
}

void Murvo_Console::next_result(const std::string& result) {
    print_text(result);
}

}  // namespace murvo
