// The lines with which murvo~ keeps its script buffers in a saved patch:
//
//     #N murvo~ CHANNELS VALUE_INLETS
//     #X restore BUFFER COUNT TOTAL TEXT
//
// A buffer of TOTAL characters travels in chunks of COUNT, each as one symbol. Carriage returns and double
// quotes are written as escape words, and a word counts as one character. The object writes and reads these
// lines; a host checks a patch with them before any line reaches the object.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/max/max_api.h"

namespace murvo::max {

inline constexpr int kMaxScripts = 20;
/// The longest script that a buffer runs, in bytes, both before and after its variables are filled in. A
/// host that checks a script before the object sees it measures it against this.
inline constexpr size_t kMaxScriptLength = 16384;

/// One restore line, after "#X restore".
struct Chunk {
    int buffer = 0;
    /// Of the whole buffer, in characters.
    size_t total = 0;
    /// The chunk's characters, decoded: at most COUNT of them.
    std::string text;
    /// Whether the symbol decodes to exactly COUNT characters, as a save writes it.
    bool exact = false;
};

/// The chunks of a buffer's text in the order of its restore lines: COUNT, TOTAL and TEXT, encoded.
struct SavedChunk {
    long count;
    long total;
    std::string text;
};
std::vector<SavedChunk> chunks_of(std::string_view script);

/// The message "restore BUFFER COUNT TOTAL TEXT" for each chunk of a script.
std::vector<std::vector<t_atom>> restore_messages(int buffer, std::string_view script);

/// Nothing when the arguments are no buffer, count, total and text, or the text has fewer characters than
/// its count.
std::optional<Chunk> parse_chunk(Atoms arguments);

/// Where a saved patch is damaged, and why: what a save never writes, such as a cut.
struct Damage {
    /// Counted from 1.
    int line;
    std::string why;
};
std::optional<Damage> find_damage(std::string_view patch);

}  // namespace murvo::max
