// The shell's commands that act on the shreds of the current machine.

#include "host/shell/murvo_shell.h"

namespace murvo {

// Base of the commands that need a current machine. `execute` checks once that there is one and
// hands it to `send` as a reference, so the derived classes need no null check of their own. It is
// final so that no derived class can bypass the check.
class Murvo_Shell::ShredCommand : public Command {
public:
    int execute(Arguments& arguments, std::string& result) final {
        // With no machine attached, the error takes its prefix from the usage text: "remove
        // shred_number ..." gives "remove". A usage without a space, such as "status", is used
        // whole, because `find` then gives npos.
        if (shell_->current_vm_) return send(*shell_->current_vm_, arguments, result);
        // A usage text begins with the command's name.
        result += usage().substr(0, usage().find(' ')) + ": error: not attached to a VM\n";
        return kFailed;
    }

private:
    // Called only with a machine attached. The returned status becomes that of the whole command.
    virtual int send(Murvo_Shell_VM& vm, const Arguments& arguments, std::string& result) = 0;
};

// Needs at least one file. An empty list shows the usage and sends nothing.
class Murvo_Shell::Command_Add : public ShredCommand {
    std::string usage() const override { return "add file ..."; }
    int send(Murvo_Shell_VM& vm, const Arguments& files, std::string& result) override {
        return files.empty() ? show_usage(result) : outcome(vm.add_shred(files, result));
    }
};

class Murvo_Shell::Command_Remove : public ShredCommand {
    std::string usage() const override { return "remove shred_number ..."; }
    int send(Murvo_Shell_VM& vm, const Arguments& ids, std::string& result) override {
        return ids.empty() ? show_usage(result) : outcome(vm.remove_shred(ids, result));
    }
};

// Takes no arguments. Any extra one shows the usage and the request is not sent, unlike
// `Command_Removelast`, which sends first.
class Murvo_Shell::Command_Status : public ShredCommand {
    std::string usage() const override { return "status"; }
    int send(Murvo_Shell_VM& vm, const Arguments& arguments, std::string& result) override {
        return arguments.empty() ? outcome(vm.status(result)) : show_usage(result);
    }
};

// Stray arguments stop the command before it sends, so "removeall 3" removes nothing.
class Murvo_Shell::Command_Removeall : public ShredCommand {
    std::string usage() const override { return "removeall"; }
    int send(Murvo_Shell_VM& vm, const Arguments& arguments, std::string& result) override {
        if (arguments.empty()) return outcome(vm.remove_all(result));
        result += "usage " + usage() + '\n';
        return kFailed;
    }
};

class Murvo_Shell::Command_Removelast : public ShredCommand {
    std::string usage() const override { return "removelast"; }
    int send(Murvo_Shell_VM& vm, const Arguments& arguments, std::string& result) override {
        // The request goes out whatever the arguments are. They are dealt with afterwards, and the
        // status depends on the sending alone.
        const bool sent = vm.remove_last(result);
        ignore_excess(arguments, 0, result, "removelast: ");
        return outcome(sent);
    }
};

class Murvo_Shell::Command_Replace : public ShredCommand {
    std::string usage() const override { return "replace shred_id file ..."; }
    // The number of arguments is checked by `replace_shred`, so too few of them give its error
    // text, not the usage.
    int send(Murvo_Shell_VM& vm, const Arguments& arguments, std::string& result) override {
        vm.replace_shred(arguments, result);
        return kSucceeded;
    }
};

class Murvo_Shell::Command_Kill : public Command {
    int execute(Arguments& arguments, std::string& result) override {
        shell_->current_vm_->kill(result);
        ignore_excess(arguments, 0, result, "kill: ");
        return kSucceeded;
    }
};

// The names in one pair of braces all start the same command, so "status" and "^" are equal.
void Murvo_Shell::add_shred_commands() {
    commands_.add<Command_Add>(*this, {"+", "add"});
    commands_.add<Command_Remove>(*this, {"-", "remove"});
    commands_.add<Command_Status>(*this, {"status", "^"});
    commands_.add<Command_Removeall>(*this, {"removeall"});
    commands_.add<Command_Removelast>(*this, {"--"});
    commands_.add<Command_Replace>(*this, {"replace", "="});
    commands_.add<Command_Kill>(*this, {"kill"});
}

}  // namespace murvo
