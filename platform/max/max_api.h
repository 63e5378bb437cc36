// What an external sees of its host: our own stand-in for the calls of Max that murvo~ makes.
//
// The calls bear the names under which Max knows them, but the types are ours, so an external built against
// this header loads in our host (see patcher.h) and not in Max. Calls belong to the main thread unless they
// say otherwise. Those that return an `int` give 0 or an error number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace murvo::max {

class Box;
struct t_class;
struct t_outlet;
struct t_binbuf;

/// The start of every object's record.
struct t_object {
    Box* box = nullptr;
};

// Symbols and atoms

struct t_symbol {
    const std::string name;
    /// The object that gets those lines of a loading patch that begin with this symbol.
    t_object* thing = nullptr;
};

/// The one symbol of this name, which lives for ever. Any thread.
t_symbol* gensym(std::string_view name);

struct Semicolon {};
struct Comma {};
/// A variable such as $1.
struct Dollar {
    int number;
};

using t_atom = std::variant<long, float, t_symbol*, Semicolon, Comma, Dollar>;
using Atoms = std::span<const t_atom>;

// Classes and messages

/// The host calls a handler with its object as a `t_object*`, where the handler names its own class, as
/// every external is written. Clang's check of calls through pointers would take that for a fault.
#ifdef __clang__
#define MURVO_ANY_HANDLER_TYPE [[clang::no_sanitize("function")]]
#else
#define MURVO_ANY_HANDLER_TYPE
#endif

/// A function of an external, whose first parameter is usually its object. How it was registered tells the
/// host what the others are.
class Method {
public:
    template <class Result, class... Parameters>
    Method(Result (*function)(Parameters...)) : function_(reinterpret_cast<void (*)()>(function)) {}

    template <class Result = void, class... Arguments>
    MURVO_ANY_HANDLER_TYPE Result call(Arguments... arguments) const {
        return reinterpret_cast<Result (*)(Arguments...)>(function_)(arguments...);
    }

private:
    void (*function_)();
};

enum class Arguments {
    /// The handler takes only the object.
    kNone,
    /// It takes the object, the selector (`t_symbol*`) and the `Atoms`.
    kList,
    /// Only the host sends the message, and what follows the object depends on the name:
    ///   "dsp"       `t_signal*` and `const int16_t*`: the vectors of the inlets, then of the signal outlets,
    ///               and how many cords each has
    ///   "assist"    `Box*`, `kAssistInlet` or `kAssistOutlet` and the index as `long`, `std::string*`
    ///   "dblclick"  nothing
    ///   "okclose"   `std::string*` prompt, `int16_t*` result
    ///   "edclose"   `std::string_view` text
    ///   "save"      `t_binbuf*`
    kPrivate,
};

inline constexpr long kAssistInlet = 1, kAssistOutlet = 2;
/// The answer to "okclose" that lets the editor close without a question and hand over its text.
inline constexpr int16_t kCloseAndKeepText = 3;

/// Begins a class, to which the `add` calls then apply. The creator takes two `long` arguments, 0 when the
/// patch gives none, and returns a `t_object*` or null.
void setup(t_class** result, const char* name, Method creator, Method destructor, size_t size);
void addmess(Method handler, const char* name, Arguments arguments);
void addint(Method handler);
void addfloat(Method handler);
void addbang(Method handler);

/// A zeroed record of the class's size with the header filled in, or null. The host frees it after the
/// class's destructor has run.
t_object* newobject(t_class* type);

/// Adds an outlet to the left of the earlier ones. Its type is "signal", or null for messages.
t_outlet* outlet_new(t_object* object, const char* type);
/// Any thread.
void outlet_bang(t_outlet* outlet);
void outlet_list(t_outlet* outlet, Atoms atoms);

// The window and the queue; any thread

[[gnu::format(printf, 1, 2)]] void post(const char* pattern, ...);
/// Being in a namespace, this does not meet the C library's function of the same name.
[[gnu::format(printf, 1, 2)]] void error(const char* pattern, ...);

/// Has the main thread call `handler(object, selector, atoms)` later, with a copy of the atoms, unless the
/// object is freed first.
void defer_low(t_object* object, Method handler, t_symbol* selector, Atoms atoms);
/// The same, but at once when this is the main thread.
void defer(t_object* object, Method handler, t_symbol* selector, Atoms atoms);

// Signals

/// The start of a signal object's record.
struct t_pxobject : t_object {
    /// Where the present message arrived; 0 is the leftmost inlet.
    int inlet = 0;
    bool disabled = false;
};

/// An inlet's vector may be an outlet's too, and that of an inlet without a cord may hold anything.
struct t_signal {
    float* samples;
    int frames;
    float rate;
};

/// Gets its arguments on the audio thread, once for each vector, and returns the place after them.
using PerformRoutine = const intptr_t* (*)(const intptr_t* arguments);

/// Makes the class that is being set up a signal class.
void z_add_signalmethod();
void z_dsp_setup(t_pxobject* object, int inlets);
/// Once this has returned, the object's perform routine neither runs nor will run.
void z_dsp_free(t_pxobject* object);
/// Adds a routine to the chain; only in answer to "dsp".
void dsp_addv(PerformRoutine routine, std::span<const intptr_t> arguments);
bool sys_getdspstate();

// The text editor: class "jed" of the name space "nobox"

t_object* object_new(t_symbol* name_space, t_symbol* type, t_object* owner);
void freeobject(t_object* editor);
/// The message is "settext".
void object_method(t_object* editor, t_symbol* message, std::string_view text, t_symbol* encoding);
/// The attribute is "title".
void object_attr_setsym(t_object* editor, t_symbol* attribute, t_symbol* value);
/// The attribute is "visible".
void object_attr_setchar(t_object* editor, t_symbol* attribute, char value);

// Saving

/// Adds one line to the patch. In `kinds`, 's' stands for a `t_symbol*` and 'l' for a `long`.
void binbuf_vinsert(t_binbuf* buffer, const char* kinds, ...);

// Memory

/// Zeroed; null beyond 2 GB or when memory has run out.
void* sysmem_newptr(size_t size);
void sysmem_freeptr(void* memory);

/// Memory that can change its size.
struct t_handle {
    char* bytes;
    size_t size;
};

t_handle* sysmem_newhandle(size_t size);
/// Appends to the handle.
int sysmem_ptrandhand(const void* bytes, t_handle* handle, size_t size);
void sysmem_freehandle(t_handle* handle);

// Files

/// Stands for a folder. Folder 0 is the working directory.
using t_folder = int16_t;
struct t_sysfile;
using t_filehandle = t_sysfile*;

enum class FileType { kAny, kText };
enum class Permission { kRead };
/// Text is converted to the line ends asked for, which on this platform are the same.
enum class LineBreaks { kNative, kUnix };

/// Finds a folder on the search path.
int nameinpath(const char* name, t_folder* folder);
/// The folder's path after the name of its volume, "disk:/usr/lib", with a terminating zero.
int path_topathname(t_folder folder, std::span<char> path_name);

/// Looks for a file in `folder`, then on the search path. Leaves its plain name and the folder that holds it.
int locatefile_extended(std::string* name, t_folder* folder, FileType type);
/// Ask the user for a file, and fail when that is cancelled.
int open_dialog(std::string* name, t_folder* folder, FileType type);
int saveasdialog_extended(std::string* name, t_folder* folder, FileType type);

int path_opensysfile(const std::string& name, t_folder folder, t_filehandle* file, Permission permission);
/// Opens for writing. A pipe or a device is written in place, and any other file anew.
int path_createsysfile(const std::string& name, t_folder folder, FileType type, t_filehandle* file);
int sysfile_geteof(t_filehandle file, size_t* size);
int sysfile_seteof(t_filehandle file, size_t size);
/// Reads as much as the handle has room for, and leaves it at the size of the text.
int sysfile_readtextfile(t_filehandle file, t_handle* text, LineBreaks breaks);
/// Leaves the handle holding the bytes that were written.
int sysfile_writetextfile(t_filehandle file, t_handle* text, LineBreaks breaks);
int sysfile_close(t_filehandle file);

}  // namespace murvo::max
