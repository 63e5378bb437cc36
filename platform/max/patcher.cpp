/*
 * Turns patch text into boxes and gives the free functions that externals call one Patcher to work
 * on. The constructor publishes it in g_patcher, which those functions use without a check, so it
 * must exist before an external is loaded. An external's "main" begins classes with setup, and the
 * calls that follow fill in the newest one. Later, create finds a class by name and runs its
 * creator, while load does this for a whole patch, line by line.
 */
#include "platform/max/patcher.h"

#include <algorithm>
#include <cstdarg>
#include <sstream>

#include "base/util_string.h"
#include "platform/loader/object_file.h"
#include "platform/max/atoms.h"

namespace murvo::max {
namespace {

Patcher* g_patcher = nullptr;

/// A creation argument; 0 when it is absent or no integer.
long integer_at(Atoms atoms, size_t index) {
    const long* integer = index < atoms.size() ? std::get_if<long>(&atoms[index]) : nullptr;
    return integer ? *integer : 0;
}

/// What a patch may say to the object that it has just made: the lines that the object's save writes after
/// its own, which put its script buffers back. Opening a patch must not write or read files or run scripts.
bool restores(Atoms message) {
    return !message.empty() && name_of(message[0]) == "restore";
}

}  // namespace

Patcher::Patcher(std::vector<std::filesystem::path> search_path) : search_path_(std::move(search_path)) {
    g_patcher = this;
}

Patcher::~Patcher() {
    // Destructors of externals may still call post or defer, so the boxes go while g_patcher is
    // set.
    boxes_.clear();
    g_patcher = nullptr;
}

Patcher& Patcher::instance() {
    return *g_patcher;
}

bool Patcher::load_external(const std::filesystem::path& file) {
    // Success means only that "main" was found, as its own result is dropped.
    const auto class_setup = find_symbol<int()>(link_private_copy(file.c_str()), "main");
    if (class_setup) class_setup();
    return class_setup;
}

Box* Patcher::create(Atoms text) {
    const auto type = std::ranges::find(classes_, text.empty() ? "" : name_of(text[0]), &t_class::name);
    if (type == classes_.end()) {
        error("no such object: %s", format_atoms(text).c_str());
        return nullptr;
    }
    // Index 0 is the class name. After it, "4 1.5" gives the creator 4 and 0, since a float is no
    // integer. The record already points to its box, which boxes_ owns from here on.
    const auto* object = type->creator.call<t_object*>(integer_at(text, 1), integer_at(text, 2));
    return object ? boxes_.emplace_back(object->box).get() : nullptr;
}

void Patcher::remove(Box* box) {
    // With the chain gone first, the audio thread can defer nothing more.
    box->clear_chain();
    // Calls already queued would otherwise reach a freed object. This also covers the batch being
    // run, so a deferred call may itself remove a box.
    deferred_.cancel(box->object());
    std::erase_if(boxes_, [&](const auto& held) { return held.get() == box; });
}

std::vector<Box*> Patcher::load(std::string_view patch) {
    std::vector<Box*> made;
    std::istringstream lines{std::string(patch)};
    for (std::string line; std::getline(lines, line);) {
        const std::vector<t_atom> atoms = parse_atoms(line);
        if (atoms.empty()) continue;
        const std::string receiver(name_of(atoms[0]));
        const Atoms message = Atoms(atoms).subspan(1);
        if (receiver == "#N") {
            if (Box* box = create(message)) made.push_back(box);
        } else if (receiver == "#X" && !restores(message)) {
            error("skipping a patch line that restores nothing: %s", line.c_str());
        } else if (const t_object* object = gensym(receiver)->thing) {
            // The receiver is looked up anew for each line, so a line goes to whichever object its
            // symbol names by then. For "#X restore 5", that object is sent "restore 5".
            object->box->send(message);
        } else {
            error("no object for a line that begins \"%s\"", receiver.c_str());
        }
    }
    return made;
}

// The flag follows the building, so on a first start a "dsp" handler still sees processing as off.
void Patcher::start_dsp(int rate, int vector_size) {
    for (const auto& box : boxes_) box->build_chain(rate, vector_size);
    dsp_on_ = true;
}

void Patcher::stop_dsp() {
    for (const auto& box : boxes_) box->clear_chain();
    dsp_on_ = false;
}

t_folder Patcher::folder_number(const std::filesystem::path& folder) {
    // Folders are only appended, so a number stays valid. The first new one gets 1, as 0 is ".",
    // and asking again for the same path gives 1 again.
    auto known = std::ranges::find(folders_, folder);
    if (known == folders_.end()) known = folders_.insert(known, folder);
    return static_cast<t_folder>(known - folders_.begin());
}

// The deque keeps its elements in place as it grows, so the pointer handed out here outlasts later
// set-ups.
void setup(t_class** result, const char* name, Method creator, Method destructor, size_t size) {
    *result = &g_patcher->classes_.emplace_back(t_class{name, creator, destructor, size});
}

void addmess(Method handler, const char* name, Arguments arguments) {
    g_patcher->classes_.back().messages.emplace(name, t_class::Message{handler, arguments});
}

void addint(Method handler) {
    addmess(handler, "int", Arguments::kPrivate);
}

void addfloat(Method handler) {
    addmess(handler, "float", Arguments::kPrivate);
}

void addbang(Method handler) {
    addmess(handler, "bang", Arguments::kNone);
}

void z_add_signalmethod() {
    g_patcher->classes_.back().makes_signals = true;
}

bool sys_getdspstate() {
    return g_patcher->dsp_on_;
}

void post(const char* pattern, ...) {
    va_list values;
    va_start(values, pattern);
    g_patcher->on_window(vformat(pattern, values), false);
    va_end(values);
}

void error(const char* pattern, ...) {
    va_list values;
    va_start(values, pattern);
    g_patcher->on_window(vformat(pattern, values), true);
    va_end(values);
}

void defer_low(t_object* object, Method handler, t_symbol* selector, Atoms atoms) {
    g_patcher->deferred_.add(object, handler, selector, atoms);
}

void defer(t_object* object, Method handler, t_symbol* selector, Atoms atoms) {
    // A call made at once overtakes those already waiting in the queue.
    if (std::this_thread::get_id() == g_patcher->main_thread_) return handler.call(object, selector, atoms);
    defer_low(object, handler, selector, atoms);
}

}  // namespace murvo::max
