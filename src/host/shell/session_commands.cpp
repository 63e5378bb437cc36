// The shell's commands for its own affairs: directories, aliases, command files, and leaving.

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/shell/murvo_shell.h"

namespace murvo {

class Murvo_Shell::Command_Close : public Command {
    int execute(Arguments& arguments, std::string& result) override {
        shell_->close();
        result += "closing murvo shell...  bye!\n";
        if (g_shell) result += "(note: in-process VM still running, hit ctrl-c to exit)\n";
        ignore_excess(arguments, 0, result, "close: ");
        return kSucceeded;
    }
};

class Murvo_Shell::Command_Exit : public Command {
    int execute(Arguments& arguments, std::string& result) override {
        shell_->exit();
        ignore_excess(arguments, 0, result, "exit: ");
        return kSucceeded;
    }
};

class Murvo_Shell::Command_Ls : public Command {
    int execute(Arguments& paths, std::string& result) override {
        if (paths.empty()) return outcome(list(".", false, result));
        for (const std::string& path : paths) list(path, paths.size() > 1, result);
        return kSucceeded;
    }

    /// Lists "." and ".." too, which `std::filesystem` would leave out.
    static bool list(const std::string& path, bool with_heading, std::string& result) {
        const std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(path.c_str()), closedir);
        if (!directory) {
            result += "ls: error: unable to open directory " + path + '\n';
            return false;
        }
        if (with_heading) result += path + ":\n";
        while (const dirent* entry = readdir(directory.get())) result.append(entry->d_name) += '\n';
        if (with_heading) result += '\n';
        return true;
    }
};

class Murvo_Shell::Command_Pwd : public Command {
    int execute(Arguments& arguments, std::string& result) override {
        std::error_code error;
        const std::string path = std::filesystem::current_path(error);
        result += error ? "pwd: error: command failed\n" : path + '\n';
        ignore_excess(arguments, 0, result, "pwd: ");
        return kSucceeded;
    }
};

class Murvo_Shell::Command_Cd : public Command {
    int execute(Arguments& arguments, std::string& result) override {
        const char* target = arguments.empty() ? std::getenv("HOME") : arguments.front().c_str();
        if (!target || chdir(target) != 0) result += "cd: error: command failed\n";
        return kSucceeded;
    }
};

class Murvo_Shell::Command_Alias : public Command {
    int execute(Arguments& arguments, std::string& result) override {
        auto& aliases = shell_->aliases_;
        const auto show = [&](const std::string& name) {
            result += "alias " + name + "='" + aliases.at(name) + "'\n";
        };
        if (arguments.empty()) {
            for (const auto& [name, text] : aliases) show(name);
        }
        for (const std::string& argument : arguments) {
            if (const size_t equals = argument.find('='); equals != std::string::npos) {
                aliases[argument.substr(0, equals)] = argument.substr(equals + 1);
            } else if (aliases.contains(argument)) {
                show(argument);
            } else {
                result += "alias: error: alias " + argument + " not found\n";
            }
        }
        return kSucceeded;
    }
};

class Murvo_Shell::Command_Unalias : public Command {
    int execute(Arguments& names, std::string& result) override {
        for (const std::string& name : names) {
            if (!shell_->aliases_.erase(name)) result += "error: alias " + name + " not found\n";
        }
        return kSucceeded;
    }
};

class Murvo_Shell::Command_Source : public Command {
    int execute(Arguments& paths, std::string& result) override {
        for (const std::string& path : paths) source(path, result);
        return kSucceeded;
    }

    void source(const std::string& path, std::string& result) {
        std::ifstream file(path);
        if (!file) {
            result += "error: unable to open file " + path;
            return;
        }
        // The real path stays the same whatever the file is called and wherever its lines `cd` to.
        std::error_code ignored;
        const std::filesystem::path real_path = std::filesystem::canonical(path, ignored);
        if (std::ranges::count(open_files_, real_path) > 0) {
            result += "error: file " + path + " is already being sourced\n";
            return;
        }
        open_files_.push_back(real_path);
        for (std::string line, said; std::getline(file, line); result += said) shell_->execute(line, said);
        open_files_.pop_back();
    }

    std::vector<std::filesystem::path> open_files_;
};

void Murvo_Shell::add_session_commands() {
    commands_.add<Command_Close>(*this, {"close"});
    commands_.add<Command_Exit>(*this, {"exit", "quit"});
    commands_.add<Command_Ls>(*this, {"ls"});
    commands_.add<Command_Pwd>(*this, {"pwd"});
    commands_.add<Command_Cd>(*this, {"cd"});
    commands_.add<Command_Alias>(*this, {"alias"});
    commands_.add<Command_Unalias>(*this, {"unalias"});
    commands_.add<Command_Source>(*this, {"source", "."});
}

}  // namespace murvo
