// The script buffers as lines of a patch:
//
//     #N murvo~ CHANNELS VALUE_INLETS
//     #X restore BUFFER COUNT TOTAL TEXT
//
// A buffer of TOTAL characters travels in chunks of COUNT, each as one symbol. Carriage returns and double
// quotes are written as escape words, and a word counts as one character.

#include <algorithm>
#include <limits>

#include "max/murvo_object.h"

namespace murvo::max {
namespace {

constexpr size_t kChunkLength = 5000;

struct Escape {
    char character;
    std::string_view word;
};

constexpr size_t kEscapeLength = 10;
constexpr Escape kEscapes[] = {{'\r', "xMURVO_CRx"}, {'"', "xMURVO_DQx"}};

const Escape* leading_escape(std::string_view text) {
    const auto found = std::ranges::find(kEscapes, text.substr(0, kEscapeLength), &Escape::word);
    return found == std::end(kEscapes) ? nullptr : found;
}

std::string encode(std::string_view script) {
    std::string text;
    for (const char& c : script) {
        const auto escape = std::ranges::find(kEscapes, c, &Escape::character);
        text += escape == std::end(kEscapes) ? std::string_view(&c, 1) : escape->word;
    }
    return text;
}

std::string decode(std::string_view text, size_t count) {
    std::string script;
    while (!text.empty() && script.size() < count) {
        const Escape* escape = leading_escape(text);
        script += escape ? escape->character : text.front();
        text.remove_prefix(escape ? kEscapeLength : 1);
    }
    return script;
}

/// Where the script's own letters would read as an escape word, the chunk ends after the first of them.
size_t chunk_length(std::string_view script) {
    script = script.substr(0, kChunkLength);
    for (size_t i = 0; i < script.size(); ++i) {
        if (script[i] == 'x' && leading_escape(encode(script.substr(i, kEscapeLength)))) return i + 1;
    }
    return script.size();
}

struct Chunk {
    int buffer;
    size_t total;
    std::string text;
};

std::optional<Chunk> parse_chunk(Atoms atoms) {
    if (atoms.size() != 4) return std::nullopt;
    const auto buffer = std::get_if<long>(&atoms[0]);
    const auto count = std::get_if<long>(&atoms[1]);
    const auto total = std::get_if<long>(&atoms[2]);
    const auto text = std::get_if<t_symbol*>(&atoms[3]);
    if (!buffer || !count || !total || !text) return std::nullopt;
    if (*buffer < 0 || *buffer >= kMaxScripts || *count < 0 || *count > *total) return std::nullopt;
    Chunk chunk{static_cast<int>(*buffer), static_cast<size_t>(*total), decode((*text)->name, *count)};
    return std::ssize(chunk.text) == *count ? std::optional(std::move(chunk)) : std::nullopt;
}

void report_bad_line() {
    error("murvo~: dropping a damaged restore line");
}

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
        std::string_view rest = x->scripts[number];
        const long total = std::ssize(rest);
        // A full chunk is never the last, even when nothing is left for the next.
        for (bool more = total > 0; more;) {
            const std::string_view chunk = rest.substr(0, chunk_length(rest));
            binbuf_vinsert(save_buffer, "ssllls", gensym("#X"), gensym("restore"), number,
                           long{std::ssize(chunk)}, total, gensym(encode(chunk)));
            rest.remove_prefix(chunk.size());
            more = !rest.empty() || chunk.size() == kChunkLength;
        }
    }
}

void murvo_restore(t_murvo* x, t_symbol*, Atoms atoms) {
    const std::optional<Chunk> chunk = parse_chunk(atoms);
    if (!chunk) return report_bad_line();
    add_chunk(x, *chunk);
    x->current = 0;
}

}  // namespace murvo::max
