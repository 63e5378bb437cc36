#include "max/format/patch_format.h"

#include <algorithm>
#include <bitset>

#include "base/util_string.h"
#include "platform/max/atoms.h"

namespace murvo::max {
namespace {

/// In script characters.
constexpr size_t kChunkLength = 5000;

struct Escape {
    char character;
    std::string_view word;
};

constexpr size_t kEscapeLength = 10;
constexpr Escape kEscapes[] = {{'\r', "xMURVO_CRx"}, {'"', "xMURVO_DQx"}};

const Escape* leading_escape(std::string_view text) {
    // Every escape word begins with this letter.
    if (!text.starts_with('x')) return nullptr;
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

/// At most `count` characters. Leaves in `text` what follows them.
std::string decode(std::string_view& text, size_t count) {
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

bool is_named(Atoms atoms, size_t index, std::string_view name) {
    return index < atoms.size() && std::holds_alternative<t_symbol*>(atoms[index]) &&
           name_of(atoms[index]) == name;
}

/// "#N murvo~", and at most the two creation arguments.
bool makes_the_object(Atoms atoms) {
    const auto is_integer = [](const t_atom& atom) { return std::holds_alternative<long>(atom); };
    return is_named(atoms, 0, "#N") && is_named(atoms, 1, "murvo~") && atoms.size() <= 4 &&
           std::all_of(atoms.begin() + 2, atoms.end(), is_integer);
}

/// The order in which a save writes chunks: those of one buffer one after another, until they add up to its
/// total, and each buffer once.
class ChunkOrder {
public:
    /// Why the chunk cannot come next, if it cannot.
    std::optional<std::string> add(const Chunk& chunk) {
        if (open_ && open_->buffer != chunk.buffer) return unfinished();
        if (!open_) {
            // A text of a whole number of chunks ends with an empty one, which finds its buffer complete.
            if (restored_[chunk.buffer] && chunk.text.empty()) return std::nullopt;
            if (restored_[chunk.buffer]) return format("buffer %d has been restored already", chunk.buffer);
            open_ = Filling{chunk.buffer, chunk.total};
        } else if (chunk.total != open_->total) {
            return format("its total is not the %zu of the earlier lines of buffer %d", open_->total,
                          chunk.buffer);
        }
        open_->filled += chunk.text.size();
        if (open_->filled > open_->total) {
            return format("it takes buffer %d past its %zu characters", chunk.buffer, open_->total);
        }
        if (open_->filled == open_->total) {
            restored_[chunk.buffer] = true;
            open_.reset();
        }
        return std::nullopt;
    }

    /// Why the patch cannot end here, if it cannot.
    std::optional<std::string> end() const { return open_ ? std::optional(unfinished()) : std::nullopt; }

private:
    struct Filling {
        int buffer;
        size_t total, filled = 0;
    };

    std::string unfinished() const {
        return format("buffer %d ends after %zu of its %zu characters", open_->buffer, open_->filled,
                      open_->total);
    }

    std::optional<Filling> open_;
    std::bitset<kMaxScripts> restored_;
};

/// Why a line, without its end, is damaged, if it is. Lines other than the first and the restore lines are
/// left to the host, which skips them.
std::optional<std::string> damage_of(std::string_view line, bool first, ChunkOrder& order) {
    // A save writes a carriage return in a script as an escape word.
    if (line.find('\r') != std::string_view::npos) return "a carriage return stands in it alone";
    bool whole = true;
    const std::vector<t_atom> atoms = parse_atoms(line, &whole);
    if (!whole) return "it ends inside its quotes";
    // A patch of another object is no patch of this one, but need not be damaged.
    if (first && !is_named(atoms, 1, "murvo~")) return std::nullopt;
    if (first && !makes_the_object(atoms))
        return "the first line is not \"#N murvo~\" with at most two numbers";
    if (first) return std::nullopt;
    if (!is_named(atoms, 0, "#X") || !is_named(atoms, 1, "restore")) return std::nullopt;
    const std::optional<Chunk> chunk = parse_chunk(Atoms(atoms).subspan(2));
    if (!chunk)
        return "it is no restore line: a buffer from 0 to 19, a count, a total and as many characters";
    if (!chunk->exact)
        return format("its text holds more than the %zu characters that it counts", chunk->text.size());
    return order.add(*chunk);
}

}  // namespace

std::vector<SavedChunk> chunks_of(std::string_view script) {
    std::vector<SavedChunk> chunks;
    const long total = std::ssize(script);
    // A full chunk is never the last, even when nothing is left for the next.
    for (bool more = total > 0; more;) {
        const std::string_view chunk = script.substr(0, chunk_length(script));
        chunks.push_back({std::ssize(chunk), total, encode(chunk)});
        script.remove_prefix(chunk.size());
        more = !script.empty() || chunk.size() == kChunkLength;
    }
    return chunks;
}

std::vector<std::vector<t_atom>> restore_messages(int buffer, std::string_view script) {
    std::vector<std::vector<t_atom>> messages;
    for (const SavedChunk& chunk : chunks_of(script)) {
        messages.push_back({gensym("restore"), long{buffer}, chunk.count, chunk.total, gensym(chunk.text)});
    }
    return messages;
}

std::optional<Chunk> parse_chunk(Atoms arguments) {
    if (arguments.size() != 4) return std::nullopt;
    const auto buffer = std::get_if<long>(&arguments[0]);
    const auto count = std::get_if<long>(&arguments[1]);
    const auto total = std::get_if<long>(&arguments[2]);
    const auto symbol = std::get_if<t_symbol*>(&arguments[3]);
    if (!buffer || !count || !total || !symbol) return std::nullopt;
    if (*buffer < 0 || *buffer >= kMaxScripts || *count < 0 || *count > *total) return std::nullopt;
    std::string_view text = (*symbol)->name;
    Chunk chunk{static_cast<int>(*buffer), static_cast<size_t>(*total), decode(text, *count)};
    chunk.exact = text.empty();
    return std::ssize(chunk.text) == *count ? std::optional(std::move(chunk)) : std::nullopt;
}

std::optional<Damage> find_damage(std::string_view patch) {
    ChunkOrder order;
    int number = 0;
    while (!patch.empty() || number == 0) {
        ++number;
        const size_t end = patch.find('\n');
        // A save ends every line, the last one too.
        if (end == std::string_view::npos && patch.find('\r') == std::string_view::npos) {
            return Damage{number, "it has no line end, so the patch is cut short"};
        }
        std::string_view line = patch.substr(0, end);
        patch.remove_prefix(std::min(end + 1, patch.size()));
        if (line.ends_with('\r') && end != std::string_view::npos) line.remove_suffix(1);
        if (auto why = damage_of(line, number == 1, order)) return Damage{number, std::move(*why)};
    }
    if (auto why = order.end()) return Damage{number, std::move(*why)};
    return std::nullopt;
}

}  // namespace murvo::max
