// A unit generator as a node of the audio graph: its links, its channels and its output.
#pragma once

#include <array>
#include <span>

#include "vm/murvo_oo.h"

namespace murvo {

/// The longest run of samples that is computed at once.
inline constexpr size_t kMaxRun = 64;

/// How a unit combines its sources. Any other positive value adds; a negative one passes the sum through
/// untouched by tick and gain.
enum UGen_Op : int { UGEN_OP_STOP = 0, UGEN_OP_SUM, UGEN_OP_SUBTRACT, UGEN_OP_MULTIPLY, UGEN_OP_DIVIDE };

class Murvo_UGen : public Murvo_Object {
public:
    ~Murvo_UGen() override;

    /// With more than one input or output, makes one plain unit for each channel.
    void alloc_multi_chan(uint32_t ins, uint32_t outs);
    /// A unit without channels is its own channel 0.
    Murvo_UGen& channel(size_t index) { return m_multi_chan.empty() ? *this : *m_multi_chan[index]; }

    /// Links `src` into this unit, spreading the link over the channels of either.
    bool add(Murvo_UGen& src, bool is_analysis);
    /// Removes every link from `src`. False when there was none.
    bool remove(Murvo_UGen& src);
    bool is_connected_from(const Murvo_UGen& src) const;
    /// Unlinks every source.
    void remove_all();
    /// Unlinks this unit from its destinations and, when `recursive`, from its sources.
    void disconnect(bool recursive);
    /// Unlinks the units from all their sources and destinations, in time linear in the links concerned.
    static void disconnect(std::span<const Ref<Murvo_UGen>> units);

    void set_max_src(size_t count) { m_max_src = count; }
    size_t get_num_src() const { return m_src_list.size(); }

    /// Changes whenever a link does, anywhere.
    static inline uint64_t our_link_version = 0;

    dl_tick_fn tick = nullptr;
    float m_current = 0;  ///< the latest output, after gain and pan
    float m_gain = 1;
    float m_pan = 1;
    int m_op = UGEN_OP_SUM;
    bool m_valid = true;  ///< what the latest tick said of its output
    bool m_is_uana = false;

    // A link holds one count on each of its ends, and on the owner of an end that is a channel.
    std::vector<Murvo_UGen*> m_src_list;
    std::vector<Ref<Murvo_UGen>> m_multi_chan;
    std::vector<Murvo_UGen*> m_dest_list;
    std::vector<Murvo_UGen*> m_src_uana_list;  ///< those of the sources that are linked for analysis
    Murvo_UGen* owner = nullptr;               ///< the unit whose channel this is

    uint32_t m_num_ins = 1;
    uint32_t m_num_outs = 1;
    size_t m_max_src = SIZE_MAX;
    float m_next = 0;  ///< kept for `ugen_next`; the graph does not read it
    dl_pmsg_fn pmsg = nullptr;

    Murvo_VM_Shred* shred = nullptr;  ///< the shred that made the unit, until it ends
    size_t m_index_in_shred = 0;

    /// The graph's notes: which of its walks last came by, and where that put the unit.
    uint64_t m_walk = 0;
    uint32_t m_position = 0;
    /// The output over the current run of samples, after one element for the sample before it.
    std::array<float, 1 + kMaxRun> m_current_v{};

private:
    template <class Action>
    bool for_each_link(Murvo_UGen& src, Action action);
    bool link(Murvo_UGen& src, bool is_analysis);
    bool unlink(Murvo_UGen& src);
};

}  // namespace murvo
