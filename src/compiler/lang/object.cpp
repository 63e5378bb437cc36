// The classes Object, string and array.
#include "base/murvo_errmsg.h"
#include "base/util_string.h"
#include "compiler/binding.h"
#include "compiler/murvo_lang.h"

namespace murvo {
namespace {

// This goes to set_capacity, not set_size, so it asks for room and not for eight elements.
constexpr int kSizeAfterReset = 8;

// The text function is a template argument, so each instance is a plain function that a binding
// row can name. It sees the string through a read-only view and its result is returned as a new
// string, which leaves the script's original unchanged.
template <std::string (*change)(std::string_view)>
std::string changed(Murvo_String& self) {
    return change(self.str);
}

void array_reset(Murvo_Array& array) {
    array.clear();
    array.set_capacity(kSizeAfterReset);
}

// The try block covers the whole body, so a failed allocation in set_size ends in a message and
// not in an exception that leaves the native call. Zero is accepted. For an array of 5, a request
// for -1 prints the error, changes nothing and returns 5.
int array_set_size(Murvo_Array& array, int size) try {
    if (size >= 0) return array.set_size(size);
    print_err("[murvo](via array): attempt to set negative array size!\n");
    return array.size();
} catch (const std::bad_alloc&) {
    print_err("[murvo](VM): OutOfMemory: while allocating arrays...\n");
    return array.size();
}

}  // namespace

bool init_class_object(Murvo_Env& env, Murvo_Type* type) {
    EM_log(LOG_SEVERE, "class 'object'");
    return declare_builtin(env, type).method<describe>("string toString()").end();
}

// The toString row returns the very object it was called on, while upper, lower and the trims
// produce new text. The length is that of the stored characters in bytes, so a UTF-8 letter of two
// bytes counts as 2.
bool init_class_string(Murvo_Env& env, Murvo_Type* type) {
    EM_log(LOG_SEVERE, "class 'string'");
    return declare_builtin(env, type)
        .method("int length()", [](Murvo_String& self) { return self.str.size(); })
        .method<changed<toupper>>("string upper()")
        .method<changed<tolower>>("string lower()")
        .method<changed<ltrim>>("string ltrim()")
        .method<changed<rtrim>>("string rtrim()")
        .method<changed<trim>>("string trim()")
        .method("string toString()", [](Murvo_String& self) { return &self; })
        .end();
}

bool init_class_array(Murvo_Env& env, Murvo_Type* type) {
    EM_log(LOG_SEVERE, "class 'array'");
    return declare_builtin(env, type)
        .method<&Murvo_Array::clear>("void clear()")
        .method<array_reset>("void reset()")
        .method("void popBack()", [](Murvo_Array& array) { array.pop_back(); })
        .method<&Murvo_Array::size>("int size()")
        .method<array_set_size>("int size(int newSize)")
        .method<&Murvo_Array::size>("int cap()")
        .method<&Murvo_Array::find>("int find(string key)")
        .method<&Murvo_Array::erase>("int erase(string key)")
        .end();
}

}  // namespace murvo
