// The graph must give exactly what a recursive pull gives, however it is cut into runs.
#include <map>
#include <random>

#include "vm/factory.h"
#include "vm/machine.h"

namespace murvo::test {
namespace {

/// Depends on the input, on the time and on the unit, so that no slip can cancel.
bool marked_tick(Murvo_UGen* unit, const float* in, float* out, size_t count, double now) {
    for (size_t i = 0; i < count; ++i) out[i] = std::sin(in[i] + unit->m_gain * static_cast<float>(now + i));
    return true;
}

/// The definition of the graph, on values of its own.
struct Pull {
    struct Value {
        double time = 0;
        float current = 0;
    };

    float operator()(Murvo_UGen& unit, double now) {
        // This reference outlives the recursion below, which may add entries, because a std::map
        // does not move its elements.
        Value& value = values[&unit];
        if (value.time >= now) return value.current;
        // The time is marked before the inputs are visited, so a cycle that comes back here gets
        // the previous sample instead of recursing forever.
        value.time = now;

        float sum = 0, channels = 0;
        for (size_t i = 0; i < unit.m_src_list.size(); ++i) {
            const float x = (*this)(*unit.m_src_list[i], now);
            // The first source is taken as it is: 5, 2 and 1 give 5 - 2 - 1 = 2 under op 2, not
            // -8.
            sum = i == 0 ? x : unit.m_op == 2 ? sum - x : unit.m_op == 3 ? sum * x : sum + x;
        }
        for (const auto& channel : unit.m_multi_chan) channels += (*this)(*channel, now);
        // Halved because random_units gives two channels to a unit that has them.
        if (!unit.m_multi_chan.empty()) sum += channels / 2;
        // A channel drags its owner along; the result is dropped, but the visit decides when the
        // owner is computed within a cycle.
        if (unit.owner) (*this)(*unit.owner, now);

        // Op 0 is silent and a negative op passes the sum on, without tick or gain in both cases.
        if (unit.m_op <= 0) return value.current = unit.m_op ? sum : 0;
        float out;
        unit.tick(&unit, &sum, &out, 1, now);
        out *= unit.m_gain;
        return value.current = std::fabs(out) > 1e-15f ? out : 0;
    }

    std::map<Murvo_UGen*, Value> values;
};

std::vector<Ref<Murvo_UGen>> random_units(std::minstd_rand& random) {
    std::vector<Ref<Murvo_UGen>> units;
    while (units.size() < 14) {
        // A copy of the handle, not a reference into the vector, which the insert below may
        // reallocate.
        const Ref<Murvo_UGen> unit = units.emplace_back(make_ref<Murvo_UGen>());
        if (random() % 4 == 0) unit->alloc_multi_chan(2, 2);
        units.insert(units.end(), unit->m_multi_chan.begin(), unit->m_multi_chan.end());
    }
    for (const auto& unit : units) {
        unit->tick = marked_tick;
        unit->m_gain = static_cast<float>(1 + random() % 100) / 100;
        unit->m_op = random() % 2 ? 1 : static_cast<int>(random() % 5) - 1;
    }
    return units;
}

TEST(Graph, EqualsThePullOnRandomPatchesWithCyclesAndChannels) {
    std::minstd_rand random;
    for (int patch = 0; patch < 300; ++patch) {
        const std::vector<Ref<Murvo_UGen>> units = random_units(random);
        const auto any = [&]() -> Murvo_UGen& { return *units[random() % units.size()]; };
        Murvo_UGen &first = any(), &second = any();
        UGen_Graph graph;
        graph.set_ends({&first, &second}, {});
        Pull pull;

        for (double now = 1; now < 200;) {
            random() % 4 ? any().add(any(), false) : any().remove(any());
            const size_t count = 1 + random() % 9;
            count == 1 ? graph.system_tick(now) : graph.system_tick_v(now, count);
            for (size_t i = 0; i < count; ++i, ++now) {
                const float expected = pull(first, now);
                // Pulled in the order given to set_ends, since in a cycle the order decides which
                // unit sees the older sample.
                pull(second, now);
                ASSERT_EQ(count == 1 ? first.m_current : first.m_current_v[1 + i], expected)
                    << "patch " << patch;
            }
            // Units that neither end has reached are compared too: looking them up here makes an
            // entry of 0.
            for (const auto& unit : units) ASSERT_EQ(unit->m_current, pull.values[unit.get()].current);
        }

        Murvo_UGen::disconnect(units);
        // One count for the vector and one for the owner's channel list; more would mean that a
        // link survived.
        for (const auto& unit : units) ASSERT_EQ(unit->ref_count(), unit->owner ? 2u : 1u);
    }
}

TEST(Graph, RefusesLinksThatHaveNoPlace) {
    CapturedOutput captured;
    const Ref<Murvo_UGen> source = make_ref<Murvo_UGen>(), sink = make_ref<Murvo_UGen>();
    sink->set_max_src(1);
    EXPECT_TRUE(sink->add(*source, false));
    EXPECT_FALSE(sink->add(*source, false));
    EXPECT_EQ(sink->get_num_src(), 1u);
    EXPECT_TRUE(sink->remove(*source));
    EXPECT_FALSE(sink->remove(*source));
    // No inputs and one output: a source now has no channel to go to. This is the one refusal here
    // that prints, as the captured text shows.
    sink->alloc_multi_chan(0, 1);
    EXPECT_FALSE(sink->add(*source, false));
    EXPECT_EQ(captured.text(), "internal error: unhandled UGen add: outs: 1 ins: 0\n");
}

}  // namespace
}  // namespace murvo::test
