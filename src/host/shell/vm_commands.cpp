// The shell's "vm" commands, which choose the current machine and keep a numbered list of others.

#include "base/util_string.h"
#include "host/otf/otf_wire.h"
#include "host/shell/murvo_shell.h"

namespace murvo {

// Gives null both for a number past the end and for a slot that was emptied by removal, so callers
// need one check. The bounds test must come first, before the slot is read. The pointer goes into
// the vector and is good only until the next `push_back`.
std::unique_ptr<Murvo_Shell_VM>* Murvo_Shell::find_vm(size_t slot) {
    return slot < saved_vms_.size() && saved_vms_[slot] ? &saved_vms_[slot] : nullptr;
}

// Makes a machine at "host:port" the current one. With no argument the host is `kLocalHost`, and
// without a colon `g_port` is added. The text is split at the first colon, so "box:9000" gives
// host "box" and port 9000.
class Murvo_Shell::Command_VMAttach : public Command {
    int execute(Arguments& arguments, std::string& result) override {
        std::string address = arguments.empty() ? kLocalHost : arguments.front();
        if (address.find(':') == std::string::npos) address += ':' + itoa(g_port);
        const size_t colon = address.find(':');
        const std::string port_text = address.substr(colon + 1);
        // Text without a number becomes 0 and is left to `is_port` to judge, like any other value.
        const int port = leading_number(port_text).value_or(0);

        // The current machine is replaced only when the port is valid. After a failure the old one
        // stays in use.
        if (is_port(port)) {
            shell_->current_vm_ = std::make_unique<Murvo_Shell_Network_VM>(address.substr(0, colon), port);
            result += address + " is now current VM\n";
        } else {
            result += "error: invalid port '" + port_text + "'\n";
            result += "error: unable to attach to " + address + '\n';
        }
        ignore_excess(arguments, 1, result);
        return outcome(is_port(port));
    }
};

class Murvo_Shell::Command_VMAdd : public Command {
    int execute(Arguments& arguments, std::string& result) override {
        const auto& current = shell_->current_vm_;
        if (!current) {
            result += "error: no VM to save\n";
            return kFailed;
        }
        // The number shown is the list's size before the push, which is the index the copy is
        // about to get. The first machine saved is therefore VM 0.
        result += current->fullname() + " saved as VM " + itoa(shell_->saved_vms_.size()) + '\n';
        shell_->saved_vms_.push_back(current->copy());
        ignore_excess(arguments, 0, result);
        return kSucceeded;
    }
};

// Empties the named slots. The fallback of -1 becomes the largest size_t, which `find_vm` refuses
// as out of range. A bad number is reported but does not stop the ones after it.
class Murvo_Shell::Command_VMRemove : public Command {
    int execute(Arguments& numbers, std::string& result) override {
        for (const std::string& number : numbers) {
            // A text without a number names no slot.
            if (auto* saved = shell_->find_vm(leading_number(number).value_or(-1))) {
                // The slot is emptied, not erased, so later machines keep their numbers: after VM
                // 1 of 0, 1 and 2 is removed, VM 2 is still VM 2.
                saved->reset();
            } else {
                result += "error: invalid VM id: " + number + '\n';
            }
        }
        return kSucceeded;
    }
};

class Murvo_Shell::Command_VMList : public Command {
    int execute(Arguments& arguments, std::string& result) override {
        if (shell_->current_vm_) result += "current VM: " + shell_->current_vm_->fullname() + '\n';
        for (size_t slot = 0; slot < shell_->saved_vms_.size(); ++slot) {
            const auto& saved = shell_->saved_vms_[slot];
            // Emptied slots are skipped but still counted, so the numbers shown are those that
            // "remove" and "swap" accept.
            if (saved) result += "VM " + itoa(slot) + ": " + saved->fullname() + '\n';
        }
        ignore_excess(arguments, 0, result);
        return kSucceeded;
    }
};

class Murvo_Shell::Command_VMSwap : public Command {
    int execute(Arguments& arguments, std::string& result) override {
        if (arguments.empty()) {
            result += "error: too few arguments...\n";
            return kFailed;
        }
        // Here a text without a number reads as 0.
        const auto* saved = shell_->find_vm(leading_number(arguments.front()).value_or(0));
        if (!saved) {
            result += "error: invalid VM: " + arguments.front() + '\n';
            return kFailed;
        }
        // A copy is taken so that the slot stays filled and can be chosen again. The machine that
        // was current is not put into the list; it is lost unless it was saved before.
        shell_->current_vm_ = (*saved)->copy();
        result += "current VM is now " + shell_->current_vm_->fullname() + '\n';
        ignore_excess(arguments, 1, result);
        return kSucceeded;
    }
};

// Attaches and then saves the new current machine. If attaching fails, nothing is saved, as the
// old machine would be stored instead.
class Murvo_Shell::Command_VMAttachAdd : public Command {
    int execute(Arguments& arguments, std::string& result) override {
        // Extra arguments are dropped here, so the attach step has none to report.
        if (arguments.size() > 1) arguments.resize(1);
        // Attaching speaks only when it fails.
        if (std::string said; run(Command_VMAttach(), arguments, said) != kSucceeded) {
            result += said;
            return kFailed;
        }
        return run(Command_VMAdd(), {}, result);
    }

    // Runs a command object that was made on the spot. It needs `init` first, because `execute`
    // reaches the machines through `shell_`. The call goes through the base type, as the commands
    // keep their own `execute` private.
    int run(Command&& command, Arguments arguments, std::string& result) {
        command.init(*shell_);
        return command.execute(arguments, result);
    }
};

class Murvo_Shell::Command_VM : public CommandGroup {
public:
    Command_VM() : CommandGroup("vm") {}

    // Fills the group with its subcommands, each bound to the same shell, before the group itself
    // is initialised.
    bool init(Murvo_Shell& shell) override {
        members_.add<Command_VMAttach>(shell, {"attach", "@"});
        members_.add<Command_VMAdd>(shell, {"add", "+"});
        members_.add<Command_VMRemove>(shell, {"remove", "-"});
        members_.add<Command_VMList>(shell, {"list"});
        members_.add<Command_VMSwap>(shell, {"swap", "<", "<-"});
        members_.add<Command_VMAttachAdd>(shell, {"@+"});
        return Command::init(shell);
    }
};

// The list can be reached both as "vm list" and directly as "vms".
void Murvo_Shell::add_vm_commands() {
    commands_.add<Command_VM>(*this, {"vm"});
    commands_.add<Command_VMList>(*this, {"vms"});
}

}  // namespace murvo
