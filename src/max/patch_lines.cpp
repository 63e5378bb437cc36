// The script buffers as lines of a patch. The lines themselves are those of max/format/patch_format.h.

#include <limits>

#include "max/format/patch_format.h"
#include "max/murvo_object.h"

namespace murvo::max {
namespace {

void report_bad_line() {
    error("murvo~: dropping a damaged restore line");
}

/// Each buffer fills on its own, so the chunks of two buffers may come in turns. A chunk that does not carry
/// on where its buffer's last one ended begins the buffer afresh.
void add_chunk(t_murvo* x, const Chunk& chunk) {
    if (chunk.total > std::numeric_limits<int32_t>::max()) {
        return error("murvo~: problem allocating memory for restored script");
    }
    // The empty chunk that ends some scripts finds its buffer complete, and must not begin it afresh.
    if (chunk.text.empty()) return;
    const size_t missing = x->restore_missing[chunk.buffer];
    const bool continues = missing > 0 && x->scripts[chunk.buffer].size() + missing == chunk.total;
    if (continues && chunk.text.size() > missing) return report_bad_line();

    set_script(x, chunk.buffer, continues ? x->scripts[chunk.buffer] + chunk.text : chunk.text);
    x->restore_missing[chunk.buffer] = chunk.total - x->scripts[chunk.buffer].size();
}

}  // namespace

void murvo_save(t_murvo* x, t_binbuf* save_buffer) {
    binbuf_vinsert(save_buffer, "ssll", gensym("#N"), gensym("murvo~"), long{x->num_outs},
                   long{x->num_valins});
    for (long number = 0; number < kMaxScripts; ++number) {
        for (const SavedChunk& chunk : chunks_of(x->scripts[number])) {
            binbuf_vinsert(save_buffer, "ssllls", gensym("#X"), gensym("restore"), number, chunk.count,
                           chunk.total, gensym(chunk.text));
        }
    }
}

void murvo_restore(t_murvo* x, t_symbol*, Atoms atoms) {
    // Characters beyond the count are not the buffer's.
    const std::optional<Chunk> chunk = parse_chunk(atoms);
    if (!chunk) return report_bad_line();
    add_chunk(x, *chunk);
    x->current = 0;
}

}  // namespace murvo::max
