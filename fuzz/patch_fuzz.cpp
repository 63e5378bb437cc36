// The lines of a patch file, which make murvo~ objects and restore their scripts. Whatever the lines, the
// check of a patch finds its damage or none, and each object that they make saves a whole patch that loads
// into an object that saves the same patch again. The bytes go to the host as they are: it skips every line
// that would do more than restore.
#include <cstdlib>
#include <string>

#include "max/format/patch_format.h"
#include "platform/max/patcher.h"
#include "target.h"

using namespace murvo::max;

namespace {

/// With no engine folder on the search path, an object links nothing, and stays cheap.
Patcher& host() {
    static Patcher* const patcher = [] {
        auto* made = new Patcher({});
        if (!made->load_external(MURVO_EXTERNAL)) std::abort();
        return made;
    }();
    return *patcher;
}

}  // namespace

void fuzz(std::string_view bytes) {
    Patcher& patcher = host();
    (void)find_damage(bytes);
    for (Box* box : patcher.load(bytes)) {
        const std::string saved = box->save();
        if (find_damage(saved)) std::abort();
        const std::vector<Box*> again = patcher.load(saved);
        if (again.size() != 1 || again[0]->save() != saved) std::abort();
        patcher.remove(again[0]);
        patcher.remove(box);
    }
}
