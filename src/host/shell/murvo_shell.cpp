#include "host/shell/murvo_shell.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include "base/murvo_errmsg.h"
#include "base/util_string.h"
#include "host/otf/otf_wire.h"
#include "vm/murvo_vm.h"

namespace murvo {
namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
constexpr const char* kPromptVariable = "COMMAND_PROMPT";

bool opens_block(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t\v\n");
    return first != std::string::npos && line[first] == '{';
}

/// The file spec that names this path and no arguments.
std::string spec_of(const std::string& path) {
    std::string spec;
    for (const char c : path) {
        if (c == ':') spec += '\\';
        spec += c;
    }
    return spec;
}

/// Adds the code through a temporary file, as the protocol sends only files.
void add_through_file(Murvo_Shell_VM& vm, const std::string& code, std::string& result) {
    std::error_code error;
    std::string path = std::filesystem::temp_directory_path(error) / "murvo-XXXXXX";
    if (error) {
        result += "shell: error: unable to generate tmpfile name\n";
        return;
    }
    const int descriptor = mkstemp(path.data());
    const bool created = descriptor >= 0;
    if (created) ::close(descriptor);

    if (created && std::ofstream(path, std::ios::binary) << code << std::flush) {
        vm.add_shred({spec_of(path)}, result);
    } else {
        result += "shell: error: unable to open tmpfile '" + path + "'\n";
    }
    if (created) std::filesystem::remove(path, error);
}

}  // namespace

void tokenize_string(std::string_view text, Arguments& tokens) {
    std::string token;
    char open_quote = 0;
    const auto end_token = [&] {
        if (!token.empty()) tokens.push_back(std::exchange(token, ""));
    };
    for (const char c : text) {
        if (open_quote) {
            if (c != open_quote) {
                token += c;
            } else if (token.ends_with('\\')) {
                token.back() = c;
            } else {
                open_quote = 0;
            }
        } else if (c == '\'' || c == '"') {
            open_quote = c;
        } else if (kWhiteSpace.find(c) != std::string_view::npos) {
            end_token();
        } else {
            token += c;
        }
    }
    if (!open_quote) end_token();
}

bool Murvo_Shell::init(Murvo_VM* process_vm, std::unique_ptr<Murvo_Shell_UI> ui) {
    EM_log(LOG_SYSTEM, "initializing murvo shell...");
    if (initialized_) {
        EM_log(LOG_WARNING, "murvo shell already initialized");
        return true;
    }
    if (!ui) {
        print_err("[murvo](via shell): NULL ui passed to Murvo_Shell::init...");
        return false;
    }
    ui_ = std::move(ui);
    process_vm_ = process_vm;

    current_vm_ = std::make_unique<Murvo_Shell_Network_VM>(kLocalHost, g_port);
    saved_vms_.push_back(current_vm_->copy());

    code_mode_ = false;
    code_.clear();
    variables_ = {{kPromptVariable, "murvo %> "}, {"DEFAULT_CONTEXT", "shell_global"}};
    prompt_ = variables_[kPromptVariable];

    add_vm_commands();
    add_shred_commands();
    add_session_commands();
    add_code_commands();
    return initialized_ = true;
}

void Murvo_Shell::run() {
    EM_log(LOG_SYSTEM, "running murvo shell...");
    if (!initialized_) {
        print_err("[murvo](via shell): shell not initialized...\n");
        return;
    }
    ui_->next_result("welcome to murvo shell!\n");
    for (std::string line, result; !stop_ && ui_->next_command(prompt_, line); line.clear()) {
        execute(line, result);
        ui_->next_result(result);
    }
    EM_log(LOG_SYSTEM, "exiting murvo shell...");
}

bool Murvo_Shell::execute(const std::string& line, std::string& result) {
    if (!initialized_) return false;
    result.clear();

    if (!code_mode_ && opens_block(line)) start_code();
    if (code_mode_) {
        continue_code(line);
        if (!code_mode_) finish_code(result);
        return true;
    }

    Arguments tokens;
    tokenize_string(line, tokens);
    expand_aliases(tokens);
    if (tokens.empty()) return true;

    Command* command = commands_.find(tokens.front());
    if (!command) {
        result += tokens.front() + ": command not found\n";
        return false;
    }
    tokens.erase(tokens.begin());
    return command->execute(tokens, result) == Command::kSucceeded;
}

void Murvo_Shell::expand_aliases(Arguments& tokens) const {
    // Each alias is expanded at most once, so one may name itself, or several each other.
    std::set<std::string> expanded;
    while (!tokens.empty() && aliases_.contains(tokens.front()) && expanded.insert(tokens.front()).second) {
        Arguments expansion;
        tokenize_string(aliases_.at(tokens.front()), expansion);
        expansion.insert(expansion.end(), tokens.begin() + 1, tokens.end());
        tokens = std::move(expansion);
    }
}

void Murvo_Shell::start_code() {
    code_.clear();
    code_mode_ = true;
    depth_ = 0;
}

void Murvo_Shell::continue_code(const std::string& line) {
    const bool opens = line.find('{') != std::string::npos, closes = line.find('}') != std::string::npos;
    depth_ += opens - closes;
    if (opens || closes) prompt_ = format("code %2d> ", depth_);
    code_ += line + '\n';
    if (depth_ == 0) code_mode_ = false;
}

/// Sends what lies between the outer braces, and saves it when a name follows them.
void Murvo_Shell::finish_code(std::string& result) {
    code_.erase(0, code_.find('{') + 1);
    Arguments tail;
    if (const size_t end = code_.rfind('}'); end != std::string::npos) {
        tokenize_string(std::string_view(code_).substr(end + 1), tail);
        code_.erase(end);
    }
    do_code(code_, result);
    if (!tail.empty()) save_code(tail.front(), result);
}

void Murvo_Shell::do_code(const std::string& code, std::string& result) {
    if (!initialized_) return;
    add_through_file(*current_vm_, code, result);
    prompt_ = variables_[kPromptVariable];
}

bool Murvo_Shell::exit() {
    close();
    if (process_vm_) process_vm_->stop();
    return process_vm_ != nullptr;
}

bool Murvo_Shell::Command::init(Murvo_Shell& shell) {
    shell_ = &shell;
    return true;
}

int Murvo_Shell::Command::show_usage(std::string& result) const {
    result += "usage: " + usage() + '\n';
    return kFailed;
}

void Murvo_Shell::Command::ignore_excess(const Arguments& arguments, size_t wanted, std::string& result,
                                         std::string_view prefix) {
    if (arguments.size() > wanted) result.append(prefix).append("warning: ignoring excess arguments...\n");
}

Murvo_Shell::Command* Murvo_Shell::CommandTable::find(const std::string& name) const {
    const auto entry = by_name_.find(name);
    return entry == by_name_.end() ? nullptr : entry->second;
}

int Murvo_Shell::CommandGroup::execute(Arguments& arguments, std::string& result) {
    if (arguments.empty()) {
        show_usage(result);
    } else if (Command* member = members_.find(arguments.front())) {
        arguments.erase(arguments.begin());
        member->execute(arguments, result);
    } else {
        result += "error: " + name_ + ' ' + arguments.front() + ": command not found\n";
    }
    return kSucceeded;
}

void shell_cb(Murvo_Shell& shell) {
    EM_log(LOG_INFO, "starting thread routine for shell...");
    shell.run();
    delete std::exchange(g_shell, nullptr);
    EM_log(LOG_INFO, "exiting thread routine for shell...");
}

}  // namespace murvo
