#include "platform/murvo_host/patch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "base/file_access.h"
#include "base/murvo_errmsg.h"
#include "base/util_string.h"
#include "max/format/patch_format.h"
#include "platform/max/atoms.h"

namespace murvo::max {
namespace {

namespace fs = std::filesystem;

/// In bytes: the file of the longest script that the object runs, whose lines may end in CR LF, and what a
/// patch of 20 buffers of any length is given.
constexpr size_t kLongestScriptFile = 2 * kMaxScriptLength;
constexpr size_t kLongestPatch = size_t{64} << 20;

fs::path program_folder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

/// Adds to the text until it is one byte longer than `limit`, or the file ends.
void read_up_to(int descriptor, std::string& text, size_t limit, const std::string& path) {
    constexpr size_t kFirstRead = 64 * 1024;
    size_t done = text.size();
    while (done <= limit) {
        text.resize(std::min(limit + 1, std::max(2 * done, kFirstRead)));
        const ssize_t count = read(descriptor, text.data() + done, text.size() - done);
        if (count < 0) throw Failure("cannot read " + path + ": " + std::strerror(errno));
        if (count == 0) break;
        done += count;
    }
    text.resize(done);
}

/// A script, or all of a patch, read from the one file that was opened and looked at.
std::string text_of(const std::string& path) {
    const auto refusal = [&](const std::string& reason) {
        return Failure("cannot read " + path + ": " + reason);
    };
    // Opening a named pipe would wait for a writer, so it is opened without waiting and then refused.
    const int descriptor = open_without_waiting(path, O_RDONLY);
    if (descriptor < 0) throw refusal(std::strerror(errno));
    const std::unique_ptr<const int, decltype([](const int* opened) { close(*opened); })> closing(
        &descriptor);
    struct stat facts;
    if (fstat(descriptor, &facts) < 0) throw refusal(std::strerror(errno));
    if (!S_ISREG(facts.st_mode)) throw refusal("it is not a file");

    std::string text;
    read_up_to(descriptor, text, kLongestScriptFile, path);
    if (text.starts_with("#N")) read_up_to(descriptor, text, kLongestPatch, path);
    return text;
}

void print_info(t_object*, t_symbol*, Atoms atoms) {
    print_out("info: %s\n", format_atoms(atoms).c_str());
}

/// What a write that failed did to the file.
std::string written_short(int fault) {
    if (fault == EINTR) return "left its file incomplete, as an interrupt stopped the write";
    return std::string("did not write its file: ") + std::strerror(fault);
}

/// What the window's line says was not done, if anything: the object's words for a script that it did not
/// run, and for a file that it did not read or write.
std::optional<std::string> shortfall_in(std::string_view line) {
    struct Report {
        std::string_view begins, ends, meaning;
    };
    static constexpr Report kReports[] = {
        {"murvo~: you are triggering a 0-length script!", "", "is empty"},
        {"murvo~: script ", " is too large!", "is too long for a script"},
        {"variable $", " Not running...", "uses a variable that has no value"},
        {"problem parsing Murvo script", "", "does not compile"},
        {"murvo~: goscript needs a buffer number [0-19]", "", "names no buffer"},
        {"murvo~: error opening file: can't find file", "", "finds no file"},
        {"error ", " opening file", "cannot open its file"},
        {"murvo~: ", " too big to read", "cannot read its file: it is too big"},
    };
    for (const auto& [begins, ends, meaning] : kReports) {
        if (line.size() >= begins.size() + ends.size() && line.starts_with(begins) && line.ends_with(ends)) {
            return std::string(meaning);
        }
    }
    constexpr std::string_view kError = "murvo~: error ";
    if (line.starts_with(kError) && (line.ends_with(" writing file") || line.ends_with(" creating file"))) {
        return written_short(leading_number(std::string(line.substr(kError.size()))).value_or(0));
    }
    return std::nullopt;
}

/// How a write ended: 0 or the error number, and whether the file was opened.
struct Written {
    int fault = 0;
    bool opened = false;
};

/// The platform writes a regular file whole or not at all.
Written write_whole(Patcher& patcher, const fs::path& path, std::string text) {
    std::error_code ignored;
    const t_folder folder = patcher.folder_number(fs::absolute(path, ignored).parent_path());
    t_filehandle file;
    if (const int fault = path_createsysfile(path.filename(), folder, FileType::kText, &file)) return {fault};
    t_handle handle{text.data(), text.size()};
    const int write_fault = sysfile_writetextfile(file, &handle, LineBreaks::kUnix);
    const int close_fault = sysfile_close(file);
    return {write_fault ? write_fault : close_fault, true};
}

/// What a failed write left at the path.
const char* what_is_left(const fs::path& path, const Written& written) {
    std::error_code fault;
    const fs::file_type type = fs::status(path, fault).type();
    if (type == fs::file_type::regular) return "the earlier file is as it was";
    // A pipe or a device takes what it was given until the write failed.
    return written.opened && type != fs::file_type::not_found ? "what it received is incomplete"
                                                              : "nothing was written";
}

}  // namespace

Patch::Patch(const Options& options, const std::atomic<int>& interrupt)
    : options_(options), interrupt_(interrupt), patcher_({program_folder()}) {
    patcher_.on_window = [this](const std::string& line, bool is_error) { show(line, is_error); };
    patcher_.on_dialog = [this](Patcher::Dialog) {
        error("there are no dialogs here: give the message a file name");
        fall_short("names no file");
        return std::nullopt;
    };
    open(options.file);
    box_->on_outlet = [this](Atoms atoms) { defer(box_->object(), print_info, nullptr, atoms); };
}

void Patch::show(const std::string& line, bool is_error) {
    is_error ? print_err("error: %s\n", line.c_str()) : print_out("%s\n", line.c_str());
    errors_ += is_error;
    if (const auto shortfall = shortfall_in(line)) fall_short(*shortfall);
}

void Patch::fall_short(const std::string& why) {
    shortfalls_.push_back(doing_ + " " + why);
    cut_by_interrupt_ |= interrupt_ != 0;
}

std::string Patch::shortfalls() const {
    std::string text;
    for (const std::string& shortfall : shortfalls_) text += (text.empty() ? "" : "; ") + shortfall;
    return text;
}

void Patch::open(const std::string& file) {
    std::string text = text_of(file);
    is_script_ = !text.starts_with("#N");
    if (is_script_) {
        const auto too_long = [&] { return Failure(file + " is too long for a script"); };
        if (text.size() > kLongestScriptFile) throw too_long();
        // A script is a C string from the window on, which would end it at the first zero byte.
        if (text.find('\0') != std::string::npos)
            throw Failure(file + " is not a text: it holds a zero byte");
        text.resize(unify_line_breaks(text));
        if (text.size() > kMaxScriptLength) throw too_long();
    } else if (text.size() > kLongestPatch) {
        throw Failure(file + " is too long for a patch");
    } else if (const std::optional<Damage> damage = find_damage(text)) {
        throw Failure(
            format("%s is damaged at line %d: %s", file.c_str(), damage->line, damage->why.c_str()));
    }

    const fs::path external = program_folder() / "murvo~.so";
    if (!patcher_.load_external(external)) throw Failure("cannot load " + external.string());
    if (!is_script_) {
        const std::vector<Box*> boxes = patcher_.load(text);
        if (boxes.size() != 1) throw Failure(file + " is not a patch of one murvo~ object");
        box_ = boxes[0];
        return;
    }
    const t_atom box_text[] = {gensym("murvo~"), long{kChannels}, long{options_.value_inlets}};
    box_ = patcher_.create(box_text);
    if (!box_) throw Failure("cannot run " + file);
    // The text that was checked is what runs: the file is not read again.
    for (const std::vector<t_atom>& message : restore_messages(0, text)) box_->send(message);
}

void Patch::start(int rate, bool has_input) {
    rate_ = rate;
    for (int inlet = 0; inlet < kChannels; ++inlet) box_->connect_signal(inlet, has_input);
    const int earlier_errors = errors_;
    command("dsp on");
    if (errors_ > earlier_errors) throw Failure("the engine did not start");
}

bool Patch::run_file() {
    if (!is_script_) return true;
    const size_t earlier = shortfalls_.size();
    doing_ = options_.file;
    carry_out(parse_atoms("goscript 0"));
    return shortfalls_.size() == earlier;
}

void Patch::command(std::string_view line) {
    const std::vector<t_atom> atoms = parse_atoms(line);
    if (atoms.empty()) return;
    doing_ = '"' + format_atoms(atoms) + '"';
    carry_out(atoms);
}

void Patch::carry_out(Atoms atoms) {
    const std::string_view word = name_of(atoms[0]);
    const Atoms arguments = atoms.subspan(1);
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
    const Written written = write_whole(patcher_, path, box_->save());
    if (!written.fault) return post("saved %s", path.c_str());
    error("cannot write %s: %s; %s", path.c_str(), std::strerror(written.fault), what_is_left(path, written));
    fall_short(written_short(written.fault));
}

}  // namespace murvo::max
