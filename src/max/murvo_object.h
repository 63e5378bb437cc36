// The murvo~ object: its record and its message handlers.
//
// The record belongs to the host's main thread. What a message may change from the scheduler's thread is
// atomic, and what the audio thread reads changes only while the host holds the signal chain.
#pragma once

#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "max/engine_copy.h"
#include "max/format/patch_format.h"
#include "platform/max/max_api.h"

namespace murvo::max {

inline constexpr int kMaxVariables = 9;
inline constexpr int kMaxInlets = 10;
inline constexpr int kMaxValuesPerVector = 1000;

struct t_murvo : t_pxobject {
    explicit t_murvo(const t_pxobject& header) : t_pxobject(header) {}

    static constexpr int num_ins = 2, num_outs = 2;
    int num_valins = 0;
    t_outlet* info_outlet = nullptr;

    EngineCopy engine;
    float sr = 0;
    int vecsize = 0;
    /// How many signal cords led to each inlet when signal processing last started.
    std::array<int16_t, kMaxInlets> connected{};
    /// One vector of interleaved frames, which the engine turns from input into output.
    std::vector<float> ibuf;
    /// What the scripts sent in one vector: as the bit patterns of floats, and as atoms.
    std::array<int, kMaxValuesPerVector> vals{};
    std::array<t_atom, kMaxValuesPerVector> val_list{};

    /// $1 to $9.
    std::array<std::atomic<float>, kMaxVariables> vars{};
    std::array<std::atomic<bool>, kMaxVariables> var_set{};

    std::array<std::string, kMaxScripts> scripts;
    /// The file of each buffer; a null name when it has none.
    std::array<std::atomic<t_symbol*>, kMaxScripts> script_names{};
    std::array<t_folder, kMaxScripts> script_paths{};
    /// While a buffer is being restored, how many of its characters are still to come.
    std::array<size_t, kMaxScripts> restore_missing{};
    std::atomic<int> current = 0;

    t_object* editor = nullptr;
    /// The buffer whose text the editor holds.
    int edited = 0;
};

// Audio and numbers (signal.cpp)

void murvo_dsp(t_murvo* x, t_signal* signals, const int16_t* counts);
void murvo_int(t_murvo* x, long number);
void murvo_float(t_murvo* x, double number);

// Running scripts (running.cpp)

void murvo_text(t_murvo* x, t_symbol* selector, Atoms atoms);
void murvo_murvo(t_murvo* x, t_symbol* selector, Atoms atoms);
void murvo_goscript(t_murvo* x, t_symbol* selector, Atoms atoms);
void murvo_bang(t_murvo* x);
void murvo_var(t_murvo* x, t_symbol* selector, Atoms atoms);
void murvo_varlist(t_murvo* x, t_symbol* selector, Atoms atoms);

// Buffers and the editor (buffers.cpp)

/// An integer, or a float truncated toward zero; nothing for any other atom.
std::optional<long> integer_of(const t_atom& atom);
/// Brings a script number into range, with a report when it was not.
int limit_script_number(long number);
/// The last number of a message, or 0, brought into range.
int script_number(Atoms atoms);
/// Replaces a buffer's text, in the editor too when it is open on that buffer.
void set_script(t_murvo* x, int number, std::string text);

void murvo_setscript(t_murvo* x, t_symbol* selector, Atoms atoms);
void murvo_openscript(t_murvo* x, t_symbol* selector, Atoms atoms);
void murvo_dblclick(t_murvo* x);
void murvo_okclose(t_murvo* x, std::string* prompt, int16_t* result);
void murvo_edclose(t_murvo* x, std::string_view text);

// Script files (script_files.cpp)

void murvo_read(t_murvo* x, t_symbol* selector, Atoms atoms);
void murvo_write(t_murvo* x, t_symbol* selector, Atoms atoms);
void murvo_writeas(t_murvo* x, t_symbol* selector, Atoms atoms);

// The object's lines in a patch (patch_lines.cpp)

void murvo_save(t_murvo* x, t_binbuf* save_buffer);
void murvo_restore(t_murvo* x, t_symbol* selector, Atoms atoms);

}  // namespace murvo::max
