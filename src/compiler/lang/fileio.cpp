// The class FileIO: files and directories for scripts.

#include "base/murvo_errmsg.h"
#include "compiler/binding.h"
#include "compiler/murvo_lang.h"
#include "vm/io_file.h"

namespace murvo {
namespace {

using File = Murvo_IO_File;

// The one-argument form takes no flags from the script and opens for both reading and writing, as
// text. The two-argument form is bound straight to File::open, so its flags come from the script
// alone and nothing is added to them.
bool fileio_open(File& file, const std::string& path) {
    return file.open(path, File::FLAG_READ_WRITE | File::TYPE_ASCII);
}

// The result is 0 whatever the flag, so it tells a script nothing about whether the mode took
// effect; the separate row without a parameter reads the mode back.
int fileio_setmode(File& file, int flag) {
    file.mode(flag);
    return 0;
}

// One body serves the three script overloads of write. Caller is not part of the script's
// signature: it brings in the calling shred, which write_for receives along with the value.
template <class Value>
void fileio_write(File& file, Caller caller, Value value) {
    file.write_for(caller.shred, value);
}

}  // namespace

// The flag constants here are the values that open(path, flags) takes, combined with | as
// fileio_open does. Rows that share a name, such as open, mode and write, differ only in the
// parameters of their signature text, so that text must agree with the native function beside it.
bool init_class_fileio(Murvo_Env& env, Murvo_Type* type) {
    EM_log(LOG_SEVERE, "class 'fileio'");
    return declare_builtin(env, type)
        .method<fileio_open>("int open(string path)")
        .method<&File::open>("int open(string path, int flags)")
        .method<&File::good>("int good()")
        .method<&File::close>("void close()")
        .method<&File::flush>("void flush()")
        .method("int mode()", [](File& file) { return file.mode(); })
        .method<fileio_setmode>("int mode(int flag)")
        .method<&File::size>("int size()")
        .method<&File::seek>("void seek(int pos)")
        .method<&File::tell>("int tell()")
        .method<&File::isDir>("int isDir()")
        .method<&File::dirList>("string[] dirList()")
        .method<&File::readLine>("string readLine()")
        .method<&File::readInt>("int readInt(int flags)")
        .method<&File::eof>("int eof()")
        .method("int more()", [](File& file) { return !file.eof(); })
        .method<fileio_write<std::string_view>>("void write(string val)")
        .method<fileio_write<int>>("void write(int val)")
        .method<fileio_write<double>>("void write(float val)")
        .constant("READ_WRITE", File::FLAG_READ_WRITE)
        .constant("READ", File::FLAG_READONLY)
        .constant("WRITE", File::FLAG_WRITEONLY)
        .constant("APPEND", File::FLAG_APPEND)
        .constant("ASCII", File::TYPE_ASCII)
        .constant("BINARY", File::TYPE_BINARY)
        .end();
}

}  // namespace murvo
