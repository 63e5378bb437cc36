// Reading script buffers from text files and writing them back, on the main thread.

#include <cerrno>
#include <memory>
#include <new>

#include "max/murvo_object.h"

namespace murvo::max {
namespace {

using Handle = std::unique_ptr<t_handle, decltype([](t_handle* handle) { sysmem_freehandle(handle); })>;

/// Nothing, after a report, when the open file cannot be read.
std::optional<std::string> read_text(t_filehandle file, const std::string& name) {
    size_t size = 0;
    int fault = sysfile_geteof(file, &size);
    try {
        const Handle text(sysmem_newhandle(size));
        if (!text) throw std::bad_alloc();
        if (!fault) fault = sysfile_readtextfile(file, text.get(), LineBreaks::kNative);
        if (!fault) return std::string(text->bytes, text->size);
        error("error %d opening file", fault);
    } catch (const std::bad_alloc&) {
        error("murvo~: %s too big to read", name.c_str());
    }
    return std::nullopt;
}

/// The buffer takes the text and the name together or not at all. With the one and not the other, the
/// next "savescript" would overwrite a file with some other file's text.
void read_script(t_murvo* x, int number, const std::string& name, t_folder folder) {
    t_filehandle file;
    if (const int fault = path_opensysfile(name, folder, &file, Permission::kRead)) {
        return error("error %d opening file", fault);
    }
    std::optional<std::string> text = read_text(file, name);
    sysfile_close(file);
    if (!text) return;
    set_script(x, number, std::move(*text));
    x->script_names[number] = gensym(name);
    x->script_paths[number] = folder;
}

void murvo_doread(t_murvo* x, t_symbol*, Atoms atoms) {
    int number = x->current;
    const t_symbol* wanted = x->script_names[number];
    bool rereading = true;
    for (const t_atom& atom : atoms) {
        if (const auto integer = integer_of(atom)) {
            x->current = number = limit_script_number(*integer);
            wanted = nullptr;
        } else if (const auto symbol = std::get_if<t_symbol*>(&atom)) {
            wanted = *symbol;
            rereading = false;
        }
    }

    std::string name = wanted ? wanted->name : "";
    t_folder folder = rereading ? x->script_paths[number] : 0;
    if (name.empty()) {
        if (open_dialog(&name, &folder, FileType::kAny) != 0) return;
    } else if (locatefile_extended(&name, &folder, FileType::kText) != 0) {
        if (rereading) x->script_names[number] = nullptr;
        return error("murvo~: error opening file: can't find file");
    }
    read_script(x, number, name, folder);
}

/// Gives 0 or the host's error number.
int write_text(t_filehandle file, const std::string& script) {
    const Handle text(sysmem_newhandle(0));
    if (!text) return ENOMEM;
    if (const int fault = sysmem_ptrandhand(script.data(), text.get(), script.size())) return fault;
    if (const int fault = sysfile_writetextfile(file, text.get(), LineBreaks::kUnix)) return fault;
    // Converting the line ends may have made the text shorter than the buffer.
    return sysfile_seteof(file, text->size);
}

/// The one atom is the buffer's number: another may be current by now.
void murvo_dowrite(t_murvo* x, t_symbol*, Atoms atoms) {
    const long number = std::get<long>(atoms[0]);
    const t_symbol* known = x->script_names[number];
    std::string name = known ? known->name : "";
    t_folder& folder = x->script_paths[number];
    if (name.empty()) {
        if (saveasdialog_extended(&name, &folder, FileType::kText) != 0) return;
        x->script_names[number] = gensym(name);
    }

    t_filehandle file;
    if (const int fault = path_createsysfile(name, folder, FileType::kText, &file)) {
        return error("murvo~: error %d creating file", fault);
    }
    const int write_fault = write_text(file, x->scripts[number]);
    const int close_fault = sysfile_close(file);
    if (write_fault || close_fault)
        error("murvo~: error %d writing file", write_fault ? write_fault : close_fault);
}

void write_later(t_murvo* x, int number) {
    x->current = number;
    post("murvo: current script is %d", number);
    const t_atom which[] = {long{number}};
    defer(x, murvo_dowrite, nullptr, which);
}

}  // namespace

void murvo_read(t_murvo* x, t_symbol* selector, Atoms atoms) {
    defer(x, murvo_doread, selector, atoms);
}

void murvo_write(t_murvo* x, t_symbol*, Atoms atoms) {
    write_later(x, script_number(atoms));
}

void murvo_writeas(t_murvo* x, t_symbol*, Atoms atoms) {
    int number = x->current;
    for (const t_atom& atom : atoms) {
        if (const auto integer = integer_of(atom)) {
            number = limit_script_number(*integer);
            x->script_names[number] = nullptr;
        } else if (const auto symbol = std::get_if<t_symbol*>(&atom)) {
            x->script_names[number] = *symbol;
            post("murvo~: writing file %s", (*symbol)->name.c_str());
        }
    }
    write_later(x, number);
}

}  // namespace murvo::max
