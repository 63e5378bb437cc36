/*
 * Builds and takes apart the links of the audio graph. `add()` and `remove()` spread a request
 * over channels, and `link()` and `unlink()` then change one pair of units. Each link has an entry
 * in the source's `m_dest_list` and one in the destination's `m_src_list`, and these must change
 * together with the counts on both ends. Each change of links also moves `our_link_version`.
 */
#include "vm/murvo_ugen.h"

#include <unordered_set>

#include "base/murvo_errmsg.h"
#include "vm/murvo_shred.h"

namespace murvo {
namespace {

void hold_end(Murvo_UGen& unit) {
    unit.add_ref();
    retain(unit.owner);
}

// The owner is read first, because the release may destroy the unit.
void release_end(Murvo_UGen& unit) {
    Murvo_UGen* owner = unit.owner;
    unit.release();
    release(owner);
}

}  // namespace

Murvo_UGen::~Murvo_UGen() {
    if (shred) shred->remove(*this);
    // A channel that a script still names goes on as a plain unit.
    for (const Ref<Murvo_UGen>& channel : m_multi_chan) channel->owner = nullptr;
}

void Murvo_UGen::alloc_multi_chan(uint32_t ins, uint32_t outs) {
    m_num_ins = ins;
    m_num_outs = outs;
    const uint32_t count = std::max(ins, outs);
    // A unit with one input and one output gets no channels, while one input and two outputs give
    // two. A later call with smaller numbers keeps the channels already made.
    while (count > 1 && m_multi_chan.size() < count) {
        m_multi_chan.push_back(make_ref<Murvo_UGen>());
        m_multi_chan.back()->owner = this;
    }
}

/// A unit with one input takes any source whole; otherwise each input takes one of the source's outputs.
template <class Action>
bool Murvo_UGen::for_each_link(Murvo_UGen& src, Action action) {
    if (m_num_ins == 1) return action(*this, src);
    for (uint32_t i = 0; i < m_num_ins; ++i) {
        // The modulo repeats the source's outputs: two outputs into four inputs link as 0, 1, 0,
        // 1.
        if (!action(channel(i), src.m_num_outs == 1 ? src : src.channel(i % src.m_num_outs))) return false;
    }
    return true;
}

bool Murvo_UGen::add(Murvo_UGen& src, bool is_analysis) {
    if (src.m_num_outs == 0 || m_num_ins == 0) {
        EM_error3("internal error: unhandled UGen add: outs: %d ins: %d", src.m_num_outs, m_num_ins);
        return false;
    }
    return for_each_link(src, [&](Murvo_UGen& to, Murvo_UGen& from) { return to.link(from, is_analysis); });
}

bool Murvo_UGen::remove(Murvo_UGen& src) {
    if (src.m_num_outs == 0 || m_num_ins == 0) return false;
    // Unlinking may drop the last count on either unit, and the walk over the channels still needs
    // both.
    const Ref<Murvo_UGen> keep[] = {this, &src};
    return for_each_link(src, [](Murvo_UGen& to, Murvo_UGen& from) { return to.unlink(from); });
}

bool Murvo_UGen::link(Murvo_UGen& src, bool is_analysis) {
    if (m_src_list.size() >= m_max_src) return false;
    m_src_list.push_back(&src);
    src.m_dest_list.push_back(this);
    hold_end(src);
    hold_end(*this);
    ++our_link_version;
    if (is_analysis) m_src_uana_list.push_back(&src);
    return true;
}

bool Murvo_UGen::unlink(Murvo_UGen& src) {
    // Parallel links go together, and the number of erased entries tells how many counts to give
    // back. A source linked twice gives 2, so the loop erases two source entries and releases each
    // end twice.
    const size_t links = std::erase(src.m_dest_list, this);
    if (links == 0) return false;
    std::erase(m_src_uana_list, &src);
    ++our_link_version;
    for (size_t i = 0; i < links; ++i) {
        m_src_list.erase(std::find(m_src_list.begin(), m_src_list.end(), &src));
        release_end(src);
        release_end(*this);
    }
    return true;
}

bool Murvo_UGen::is_connected_from(const Murvo_UGen& src) const {
    return std::ranges::count(m_src_list, &src) ||
           std::ranges::any_of(m_multi_chan, [&](auto& channel) { return channel->is_connected_from(src); });
}

void Murvo_UGen::remove_all() {
    const Ref<Murvo_UGen> keep = this;
    while (!m_src_list.empty()) unlink(*m_src_list.front());
}

void Murvo_UGen::disconnect(bool recursive) {
    const Ref<Murvo_UGen> keep = this;
    while (!m_dest_list.empty()) m_dest_list.front()->unlink(*this);
    if (recursive) remove_all();
}

// Works in two passes: first the leaving units empty their own lists, then their neighbours drop
// the entries that name a leaving unit. With A feeding B and only A leaving, the first pass notes
// B and the second notes A, so each end is released once.
void Murvo_UGen::disconnect(std::span<const Ref<Murvo_UGen>> units) {
    // Each entry of a source or destination list stands for the count on the unit that it names.
    std::vector<Murvo_UGen*> dropped;
    std::unordered_set<const Murvo_UGen*> leaving;
    for (const Ref<Murvo_UGen>& unit : units) {
        if (unit->m_src_list.empty() && unit->m_dest_list.empty()) continue;
        leaving.insert(unit.get());
        for (auto* list : {&unit->m_src_list, &unit->m_dest_list}) {
            dropped.insert(dropped.end(), list->begin(), list->end());
            list->clear();
        }
        unit->m_src_uana_list.clear();
    }
    if (dropped.empty()) return;

    const auto drop_if_leaving = [&](Murvo_UGen* unit) {
        if (!leaving.contains(unit)) return false;
        dropped.push_back(unit);
        return true;
    };
    // The set is a copy of `dropped`, which grows inside the loop and could not be iterated
    // directly.
    for (Murvo_UGen* neighbour : std::unordered_set(dropped.begin(), dropped.end())) {
        std::erase_if(neighbour->m_src_list, drop_if_leaving);
        std::erase_if(neighbour->m_dest_list, drop_if_leaving);
        std::erase_if(neighbour->m_src_uana_list, [&](Murvo_UGen* unit) { return leaving.contains(unit); });
    }
    ++our_link_version;
    // Releases come last, because a release may destroy a unit, and by now no list names a leaving
    // one.
    for (Murvo_UGen* unit : dropped) release_end(*unit);
}

}  // namespace murvo
