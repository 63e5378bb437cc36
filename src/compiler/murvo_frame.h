// Gives the arguments and locals of one piece of code their places in its frame.
#pragma once

#include <algorithm>
#include <vector>

#include "vm/murvo_instr.h"

namespace murvo {

struct Murvo_Local {
    Kind kind;
    uint32_t slot;
};

/// Numbers reuse the slots of scopes that have closed. A reference never does: with a slot to itself, null on
/// entry, it needs no clean-up until the function returns, however its scope is left.
class Murvo_Frame {
public:
    void push_scope() { scopes_.push_back(live_.size()); }

    void pop_scope() {
        for (; live_.size() > scopes_.back(); live_.pop_back()) {
            if (live_.back().kind != Kind::Reference) spare(live_.back().kind).push_back(live_.back().slot);
        }
        scopes_.pop_back();
    }

    Murvo_Local alloc_local(Kind kind) {
        std::vector<uint32_t>& unused = spare(kind);
        uint32_t slot = size_;
        if (kind == Kind::Reference || unused.empty()) {
            size_ += slots_of(kind);
        } else {
            slot = unused.back();
            unused.pop_back();
        }
        if (kind == Kind::Reference) reference_slots_.push_back(slot);
        return live_.emplace_back(Murvo_Local{kind, slot});
    }

    /// In slots.
    uint32_t size() const { return size_; }
    const std::vector<uint32_t>& reference_slots() const { return reference_slots_; }

private:
    std::vector<uint32_t>& spare(Kind kind) { return kind == Kind::Pair ? spare_pairs_ : spare_words_; }

    uint32_t size_ = 0;
    std::vector<Murvo_Local> live_;
    std::vector<size_t> scopes_;
    std::vector<uint32_t> spare_words_, spare_pairs_, reference_slots_;
};

}  // namespace murvo
