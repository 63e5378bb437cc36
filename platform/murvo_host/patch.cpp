#include "platform/murvo_host/patch.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "base/murvo_errmsg.h"
#include "platform/max/atoms.h"

namespace murvo::max {
namespace {

namespace fs = std::filesystem;

fs::path program_folder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

std::string contents_of(const std::string& path) {
    const auto refusal = [&](const std::string& reason) {
        return Failure("cannot read " + path + ": " + reason);
    };
    // Opening a named pipe would wait for a writer, so what the path names is looked at first.
    std::error_code fault;
    if (!fs::is_regular_file(path, fault)) throw refusal(fault ? fault.message() : "it is not a file");
    std::ifstream file(path, std::ios::binary);
    if (!file) throw refusal(std::strerror(errno));
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void print_info(t_object*, t_symbol*, Atoms atoms) {
    print_out("info: %s\n", format_atoms(atoms).c_str());
}

/// The window's words are all that a patch learns of a script's fate: why it was not run, if it was not.
std::string_view refusal_in(std::string_view line) {
    if (line.starts_with("problem parsing")) return "does not compile";
    if (line.ends_with("is too large!")) return "is too long for a script";
    return {};
}

}  // namespace

Patch::Patch(const Options& options) : options_(options), patcher_({program_folder()}) {
    patcher_.on_window = [this](const std::string& line, bool is_error) { show(line, is_error); };
    patcher_.on_dialog = [](Patcher::Dialog) {
        error("there are no dialogs here: give the message a file name");
        return std::nullopt;
    };
    open(options.file);
    box_->on_outlet = [this](Atoms atoms) { defer(box_->object(), print_info, nullptr, atoms); };
}

void Patch::show(const std::string& line, bool is_error) {
    if (!is_error) return print_out("%s\n", line.c_str());
    print_err("error: %s\n", line.c_str());
    ++errors_;
    const std::string_view refusal = refusal_in(line);
    if (refusal_.empty()) refusal_ = refusal;
    failed_ |= !refusal.empty();
}

void Patch::open(const std::string& file) {
    const std::string text = contents_of(file);
    const fs::path external = program_folder() / "murvo~.so";
    if (!patcher_.load_external(external)) throw Failure("cannot load " + external.string());

    is_script_ = !text.starts_with("#N");
    if (!is_script_) {
        const int earlier_errors = errors_;
        const std::vector<Box*> boxes = patcher_.load(text);
        if (boxes.size() != 1) throw Failure(file + " is not a patch of one murvo~ object");
        if (errors_ > earlier_errors) throw Failure(file + " is damaged");
        box_ = boxes[0];
        return;
    }
    // A script is a C string from the window on, which would end it at the first zero byte.
    if (text.find('\0') != std::string::npos) throw Failure(file + " is not a text: it holds a zero byte");
    const t_atom box_text[] = {gensym("murvo~"), long{kChannels}, long{options_.value_inlets}};
    const t_atom read[] = {gensym("read"), 0L, gensym(file)};
    box_ = patcher_.create(box_text);
    if (box_) box_->send(read);
    if (!box_ || errors_ > 0) throw Failure("cannot run " + file);
}

void Patch::start(int rate, bool has_input) {
    rate_ = rate;
    for (int inlet = 0; inlet < kChannels; ++inlet) box_->connect_signal(inlet, has_input);
    const int earlier_errors = errors_;
    command("dsp on");
    if (errors_ > earlier_errors) throw Failure("the engine did not start");
    if (is_script_) command("goscript 0");
    if (!refusal_.empty()) throw Failure(options_.file + " " + std::string(refusal_));
}

void Patch::command(std::string_view line) {
    const std::vector<t_atom> atoms = parse_atoms(line);
    if (atoms.empty()) return;
    const std::string_view word = name_of(atoms[0]);
    const Atoms arguments = Atoms(atoms).subspan(1);
    if (word == "inlet") {
        send_to_value_inlet(arguments);
    } else if (word == "dsp") {
        switch_dsp(arguments);
    } else if (word == "save") {
        save(arguments);
    } else {
        box_->send(atoms);
    }
    // Each line has had its whole effect before the next is read.
    run_deferred();
}

void Patch::send_to_value_inlet(Atoms arguments) {
    const long* number = arguments.size() == 2 ? std::get_if<long>(&arguments[0]) : nullptr;
    if (!number) return error("usage: inlet N VALUE");
    const int value_inlets = box_->inlets() - kChannels;
    if (*number < 1 || *number > value_inlets) return error("the object has %d value inlets", value_inlets);
    box_->send(arguments.subspan(1), kChannels + static_cast<int>(*number) - 1);
}

void Patch::switch_dsp(Atoms arguments) {
    const std::string state = format_atoms(arguments);
    if (state != "on" && state != "off") return error("usage: dsp on, or dsp off");
    // Waiting for such a vector would leave nobody to save the patch or to answer an interrupt.
    if (!box_->vector_ends_within(kLongestVectorTime)) {
        return error("a script never lets time pass; only an interrupt ends it");
    }
    state == "on" ? patcher_.start_dsp(rate_, options_.vector_size) : patcher_.stop_dsp();
}

void Patch::save(Atoms arguments) {
    const std::string path(arguments.size() == 1 ? name_of(arguments[0]) : "");
    if (path.empty()) return error("usage: save FILE");
    std::ofstream file(path, std::ios::binary);
    if (file << box_->save() << std::flush) return post("saved %s", path.c_str());
    error("cannot write %s: %s", path.c_str(), std::strerror(errno));
    failed_ = true;
}

}  // namespace murvo::max
