// The shell's "code" commands, which keep pieces of code by name. They report failure only in words.

#include <algorithm>
#include <fstream>
#include <sstream>

#include "host/shell/murvo_shell.h"

namespace murvo {
namespace {

constexpr const char* kTooFewArguments = "error: insufficient arguments...\n";

/// A file's text as it is read in pieces (each line, and each 255 characters of a longer one) that are joined
/// as C strings: a NUL byte ends its piece.
std::string joined_pieces(std::string_view bytes) {
    constexpr size_t kPieceLength = 255;
    std::string text;
    while (!bytes.empty()) {
        const size_t line_end = bytes.find('\n');
        const std::string_view piece = bytes.substr(
            0, std::min(line_end == std::string_view::npos ? bytes.size() : line_end + 1, kPieceLength));
        text += piece.substr(0, piece.find('\0'));
        bytes.remove_prefix(piece.size());
    }
    return text;
}

std::string without_extension(const std::string& path) {
    const size_t mark = path.find_last_of("./");
    return mark != std::string::npos && path[mark] == '.' ? path.substr(0, mark) : path;
}

}  // namespace

void Murvo_Shell::save_code(const std::string& name, std::string& result) {
    if (code_.empty()) {
        result += "error: no code to save\n";
    } else {
        saved_code_[name] = code_;
    }
}

const std::string* Murvo_Shell::find_code(const std::string& name, std::string& result) const {
    const auto saved = saved_code_.find(name);
    if (saved != saved_code_.end()) return &saved->second;
    result += "error: code " + name + " not found\n";
    return nullptr;
}

class Murvo_Shell::Command_CodeSave : public Command {
    int execute(Arguments& arguments, std::string& result) override {
        if (arguments.empty()) {
            result += "error: please specify a name to identify the code\n";
        } else {
            shell_->save_code(arguments.front(), result);
        }
        ignore_excess(arguments, 1, result);
        return kSucceeded;
    }
};

class Murvo_Shell::Command_CodeList : public Command {
    int execute(Arguments& arguments, std::string& result) override {
        for (const auto& [name, code] : shell_->saved_code_) result += name + '\n';
        ignore_excess(arguments, 0, result);
        return kSucceeded;
    }
};

class Murvo_Shell::Command_CodePrint : public Command {
    int execute(Arguments& names, std::string& result) override {
        if (names.empty()) {
            result += (shell_->code_.empty() ? "error: no code to print" : shell_->code_) + '\n';
        }
        for (const std::string& name : names) {
            if (const std::string* code = shell_->find_code(name, result)) {
                result += name + ":\n" + *code + '\n';
            }
        }
        return kSucceeded;
    }
};

class Murvo_Shell::Command_CodeDelete : public Command {
    int execute(Arguments& names, std::string& result) override {
        if (names.empty()) result += "error: specify the code to delete\n";
        for (const std::string& name : names) {
            if (shell_->find_code(name, result)) shell_->saved_code_.erase(name);
        }
        return kSucceeded;
    }
};

class Murvo_Shell::Command_CodeWrite : public Command {
    int execute(Arguments& arguments, std::string& result) override {
        if (arguments.empty()) {
            result += kTooFewArguments;
        } else if (const std::string* code = shell_->find_code(arguments[0], result)) {
            write(*code, arguments.size() > 1 ? arguments[1] : arguments[0] + ".mz", result);
        }
        ignore_excess(arguments, 2, result);
        return kSucceeded;
    }

    static void write(const std::string& code, const std::string& path, std::string& result) {
        std::ofstream file(path, std::ios::binary);
        if (!file) {
            result += "error: unable to open " + path + " for writing\n";
        } else if (!(file << code << std::flush)) {
            result += "error: unable to write to " + path + '\n';
        }
    }
};

class Murvo_Shell::Command_CodeRead : public Command {
    int execute(Arguments& arguments, std::string& result) override {
        if (arguments.empty()) {
            result += kTooFewArguments;
        } else {
            read(arguments[0], arguments.size() > 1 ? arguments[1] : without_extension(arguments[0]), result);
        }
        ignore_excess(arguments, 2, result);
        return kSucceeded;
    }

    void read(const std::string& path, const std::string& name, std::string& result) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        if (!file) {
            result += "error: unable to open " + path + " for reading\n";
        } else if (!(text << file.rdbuf())) {
            result += "error: unable to read " + path + ", or file is empty\n";
        } else {
            shell_->saved_code_[name] = joined_pieces(text.view());
        }
    }
};

class Murvo_Shell::Command_CodeAdd : public Command {
    int execute(Arguments& names, std::string& result) override {
        if (names.empty() && shell_->code_.empty()) {
            result += "error: no code to add\n";
        } else if (names.empty()) {
            shell_->do_code(shell_->code_, result);
        }
        for (const std::string& name : names) {
            if (const std::string* code = shell_->find_code(name, result)) shell_->do_code(*code, result);
        }
        return kSucceeded;
    }
};

class Murvo_Shell::Command_Code : public CommandGroup {
public:
    Command_Code() : CommandGroup("code") {}

    bool init(Murvo_Shell& shell) override {
        members_.add<Command_CodeSave>(shell, {"save"});
        members_.add<Command_CodeList>(shell, {"list"});
        members_.add<Command_CodePrint>(shell, {"print"});
        members_.add<Command_CodeDelete>(shell, {"delete"});
        members_.add<Command_CodeWrite>(shell, {"write"});
        members_.add<Command_CodeRead>(shell, {"read"});
        members_.add<Command_CodeAdd>(shell, {"add", "+"});
        return Command::init(shell);
    }
};

void Murvo_Shell::add_code_commands() {
    commands_.add<Command_Code>(*this, {"code"});
}

}  // namespace murvo
