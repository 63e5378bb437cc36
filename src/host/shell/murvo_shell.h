// The shell of a standalone host: a line-oriented interpreter that sends scripts and commands to machines
// through the command protocol. Everything in it belongs to the one thread that runs it.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/shell/shell_vm.h"

namespace murvo {

class Murvo_VM;

class Murvo_Shell_UI {
public:
    virtual ~Murvo_Shell_UI() = default;
    virtual bool init() { return true; }
    /// Shows the prompt and reads a line. False at the end of input.
    virtual bool next_command(const std::string& prompt, std::string& line) = 0;
    virtual void next_result(const std::string& result) = 0;
};

class Murvo_Shell {
public:
    /// `process_vm` may be null. It is only ever stopped, by `exit`.
    bool init(Murvo_VM* process_vm, std::unique_ptr<Murvo_Shell_UI> ui);
    /// Runs lines from the user interface until its input ends or the shell is closed.
    void run();
    /// Runs one line and replaces `result` by what it has to say. False when its command failed.
    bool execute(const std::string& line, std::string& result);

    /// Begins a block of code: lines are gathered until their braces balance.
    void start_code();
    void continue_code(const std::string& line);
    /// Sends the code to the current machine as a new shred.
    void do_code(const std::string& code, std::string& result);
    void do_code_context(const std::string&) {}

    void close() { stop_ = true; }
    /// Closes the shell and stops the machine of this process. False when there is none.
    bool exit();

    class Command {
    public:
        static constexpr int kSucceeded = 0, kFailed = -1;

        virtual ~Command() = default;
        virtual bool init(Murvo_Shell& shell);
        /// Appends what it has to say to `result`.
        virtual int execute(Arguments& arguments, std::string& result) = 0;
        virtual std::string usage() const { return "no usage specified"; }
        virtual std::string long_usage() const { return "no usage specified"; }

    protected:
        static int outcome(bool succeeded) { return succeeded ? kSucceeded : kFailed; }
        int show_usage(std::string& result) const;
        /// Warns of more than `wanted` arguments, after a prefix such as "pwd: ".
        static void ignore_excess(const Arguments& arguments, size_t wanted, std::string& result,
                                  std::string_view prefix = "");

        Murvo_Shell* shell_ = nullptr;
    };

    /// Not entered in any table: there is no help to give.
    class Command_Help : public Command {
    public:
        int execute(Arguments&, std::string&) override { return kSucceeded; }
    };

private:
    /// Commands by name. One command may have several.
    class CommandTable {
    public:
        template <class Kind>
        void add(Murvo_Shell& shell, std::initializer_list<const char*> names) {
            Command& command = *commands_.emplace_back(std::make_unique<Kind>());
            command.init(shell);
            for (const char* name : names) by_name_[name] = &command;
        }
        Command* find(const std::string& name) const;

    private:
        std::vector<std::unique_ptr<Command>> commands_;
        std::map<std::string, Command*> by_name_;
    };

    /// A command whose first argument names one of its sub-commands.
    class CommandGroup : public Command {
    public:
        explicit CommandGroup(std::string name) : name_(std::move(name)) {}
        int execute(Arguments& arguments, std::string& result) override;
        std::string usage() const override { return name_ + " [command] [args] ..."; }

    protected:
        CommandTable members_;

    private:
        std::string name_;
    };

    // Each family of commands has a file of its own, which also enters them in the table.
    void add_shred_commands();
    class ShredCommand;
    class Command_Add;
    class Command_Remove;
    class Command_Status;
    class Command_Removeall;
    class Command_Removelast;
    class Command_Replace;
    class Command_Kill;

    void add_vm_commands();
    class Command_VM;
    class Command_VMAttach;
    class Command_VMAdd;
    class Command_VMRemove;
    class Command_VMList;
    class Command_VMSwap;
    class Command_VMAttachAdd;

    void add_code_commands();
    class Command_Code;
    class Command_CodeSave;
    class Command_CodeList;
    class Command_CodePrint;
    class Command_CodeDelete;
    class Command_CodeWrite;
    class Command_CodeRead;
    class Command_CodeAdd;

    void add_session_commands();
    class Command_Close;
    class Command_Exit;
    class Command_Ls;
    class Command_Pwd;
    class Command_Cd;
    class Command_Alias;
    class Command_Unalias;
    class Command_Source;

    void expand_aliases(Arguments& tokens) const;
    void finish_code(std::string& result);
    void save_code(const std::string& name, std::string& result);
    /// Null, with an error in `result`, when nothing is saved under the name.
    const std::string* find_code(const std::string& name, std::string& result) const;
    /// The saved machine in this slot, or null. A negative number, taken as unsigned, names no slot.
    std::unique_ptr<Murvo_Shell_VM>* find_vm(size_t slot);

    /// A removed machine leaves an empty slot, so that the others keep their numbers.
    std::vector<std::unique_ptr<Murvo_Shell_VM>> saved_vms_;
    std::unique_ptr<Murvo_Shell_VM> current_vm_;
    Murvo_VM* process_vm_ = nullptr;

    std::unique_ptr<Murvo_Shell_UI> ui_;
    CommandTable commands_;
    std::map<std::string, std::string> aliases_, variables_, saved_code_;
    std::string prompt_;
    bool initialized_ = false;
    bool stop_ = false;

    /// The block being gathered, or the body of the last one.
    std::string code_;
    bool code_mode_ = false;
    int depth_ = 0;
};

/// Appends the words of a line to `tokens`. Quotes keep blanks inside a word, and within them a backslash
/// escapes the quote. A word with an unclosed quote is dropped.
void tokenize_string(std::string_view text, Arguments& tokens);

/// The shell of a standalone host. Only its thread deletes it: the process may end while it awaits a line.
inline Murvo_Shell* g_shell = nullptr;

/// The body of the shell's thread: runs it, then deletes `g_shell`.
void shell_cb(Murvo_Shell& shell);

}  // namespace murvo
