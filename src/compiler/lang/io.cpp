// The class IO, the abstract base of streams.
#include "base/murvo_errmsg.h"
#include "compiler/binding.h"
#include "compiler/murvo_lang.h"
#include "vm/murvo_io.h"

namespace murvo {
namespace {

/// Owned by the global context.
Murvo_String* g_newline = nullptr;

// The parameter pack lets one body fit rows with no argument and rows with one. The arguments are
// unnamed because nothing is done with them: a call only reports the error. FileIO declares rows
// with these same signatures and gives them working bodies.
template <class... Args>
void io_dummy(Murvo_IO&, Args...) {
    EM_error3("(IO): internal error! inside an abstract function! help!");
}

// Each call hands out the same string object, under all three script names bound to it. It is null
// until init_class_io has run.
Murvo_String* io_newline() {
    return g_newline;
}

}  // namespace

bool init_class_io(Murvo_Env& env, Murvo_Type* type) {
    EM_log(LOG_SEVERE, "class 'io'");
    const Ref<Murvo_String> newline = make_string("\n");
    newline->is_literal = true;
    // The context's list holds a reference that outlasts the local one. Without it the string
    // would be freed when this function returns, and g_newline would dangle.
    env.context->emitted.emplace_back(newline);
    // This is a plain pointer that holds no reference, so it is valid only as long as the
    // context's list keeps the string. Running this function again replaces it with a new string.
    g_newline = newline.get();

    return declare_builtin(env, type)
        .method<io_dummy<>>("int good()")
        .method<io_dummy<>>("void close()")
        .method<io_dummy<>>("void flush()")
        .method<io_dummy<int>>("int mode(int flag)")
        .method<io_dummy<>>("int mode()")
        .method<io_dummy<>>("string readLine()")
        .method<io_dummy<int>>("int readInt(int flags)")
        .method<io_dummy<>>("int eof()")
        .method<io_dummy<>>("int more()")
        .method<io_dummy<Murvo_String*>>("void write(string val)")
        .method<io_dummy<int>>("void write(int val)")
        .method<io_dummy<double>>("void write(float val)")
        .function<io_newline>("string newline()")
        .function<io_newline>("string nl()")
        .function<io_newline>("string newlineEx2VistaHWNDVisualFoxProA()")
        .constant("READ_INT32", Murvo_IO::READ_INT32)
        .constant("READ_INT16", Murvo_IO::READ_INT16)
        .constant("READ_INT8", Murvo_IO::READ_INT8)
        .constant("MODE_SYNC", Murvo_IO::MODE_SYNC)
        .constant("MODE_ASYNC", Murvo_IO::MODE_ASYNC)
        .end();
}

}  // namespace murvo
