// Computes the audio graph.
//
// The graph is defined by a pull: a unit computes its sources, its channels and its owner before itself, at
// most once for each sample, and a source that is still being pulled gives its previous sample. Nothing is
// pulled here, though. The order in which the pull would finish the units is worked out when a link has
// changed, and each unit is then computed over a whole run of samples. Only the stretches of that order
// which a feedback link spans go sample by sample. The results are exactly the pull's.
#pragma once

#include <vector>

#include "vm/murvo_ugen.h"

namespace murvo {

class UGen_Graph {
public:
    /// The pull starts from each of `roots` in turn. The outputs of `inputs` are supplied from outside.
    void set_ends(std::vector<Murvo_UGen*> roots, std::vector<Murvo_UGen*> inputs);

    /// Computes one sample into each unit's `m_current`.
    void system_tick(double now);
    /// Computes `count` samples, the first at `now`, into each unit's `m_current_v` as well.
    void system_tick_v(double now, size_t count);

private:
    /// A unit, and where in `taps_` the samples of its sources and then of its channels are found.
    struct Step {
        Murvo_UGen* unit;
        size_t first_tap;
    };
    struct Stretch {
        size_t begin, end;
        bool feedback;
    };

    void update() {
        if (version_ != Murvo_UGen::our_link_version) rebuild();
    }
    void rebuild();
    void walk_from(Murvo_UGen& root);
    void plan_steps();
    void plan_stretches();
    void compute(const Step& step, size_t offset, size_t count, double now) const;

    std::vector<Murvo_UGen*> roots_, inputs_;
    uint64_t version_ = 0;

    struct Visit {
        Murvo_UGen* unit;
        size_t next;  ///< counts through the sources, the channels and the owner
    };
    std::vector<Visit> path_;
    std::vector<Murvo_UGen*> pull_order_;

    bool planned_ = false;  ///< the steps match the order; a patch that never runs freely needs none
    std::vector<Step> steps_;
    std::vector<const float*> taps_;
    std::vector<Stretch> stretches_;
};

}  // namespace murvo
