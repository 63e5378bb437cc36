// The lines of a patch file, which make murvo~ objects and restore their scripts. Whatever the lines, each
// object that they make saves a patch that loads into an object that saves the same patch again.
#include <cstdlib>
#include <string>

#include "platform/max/patcher.h"
#include "target.h"

using namespace murvo::max;

namespace {

/// Only such lines as a saved patch holds. Any other could send any message, and "savescriptas" writes
/// wherever it is told.
std::string patch_lines(std::string_view bytes) {
    std::string kept;
    while (!bytes.empty()) {
        const std::string_view line = bytes.substr(0, bytes.find('\n'));
        if (line.starts_with("#N ") || line.starts_with("#X restore ")) kept.append(line) += '\n';
        bytes.remove_prefix(std::min(bytes.size(), line.size() + 1));
    }
    return kept;
}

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
    for (Box* box : patcher.load(patch_lines(bytes))) {
        const std::string saved = box->save();
        const std::vector<Box*> again = patcher.load(saved);
        if (again.size() != 1 || again[0]->save() != saved) std::abort();
        patcher.remove(again[0]);
        patcher.remove(box);
    }
}
