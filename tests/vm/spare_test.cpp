// Operations that are there for other hosts and modules, and that the engine itself does not call.
#include "compiler/lang/spare_natives.h"
#include "support/files.h"
#include "vm/factory.h"
#include "vm/machine.h"

namespace murvo::test {
namespace {

using testing::ElementsAre;

TEST(Spare, AUnitIsUnlinkedFromOneSideOrFromBoth) {
    const Ref<Murvo_UGen> source = make_ref<Murvo_UGen>(), sink = make_ref<Murvo_UGen>();
    // leak() hands the reference over to the plain pointer, so nothing releases it until the
    // explicit release() below. From then on only its links keep the unit alive.
    Murvo_UGen* middle = make_ref<Murvo_UGen>().leak();
    middle->add(*source, false);
    sink->add(*middle, false);
    sink->add(*middle, false);
    middle->release();

    // With false, only the outgoing side is undone, and one call drops both links to the sink. The
    // link from the source stays.
    middle->disconnect(false);
    EXPECT_EQ(sink->get_num_src(), 0u);
    EXPECT_TRUE(middle->is_connected_from(*source));
    // The last link is all that keeps the unit alive.
    middle->disconnect(true);
    // The unit was freed with its last link and has given back what it held of its neighbours. The
    // pointer to it must not be used from here on.
    EXPECT_EQ(source->ref_count(), 1u);
    EXPECT_EQ(sink->ref_count(), 1u);
}

TEST(Spare, TheStereoAdvanceAppliesTheInputGainOnce) {
    Machine machine;
    machine.spork("adc => dac; 0.5 => adc.gain; day => now;");
    machine.vm.run(4);
    machine.vm.shreduler().advance2();
    // The input ramp starts at 0, so run(4) ends on frame 3, where the gain of 0.5 acts twice: 3 *
    // 0.25. The single frame from advance2() is number 4 and is scaled once: 4 * 0.5.
    EXPECT_THAT(std::span(machine.io->output).last(4), ElementsAre(3 * 0.25, -3 * 0.25, 4 * 0.5, -4 * 0.5));
    EXPECT_EQ(machine.vm.fork(machine.compile(";")), nullptr);
}

TEST(Spare, NativesOfTheCoreClasses) {
    Machine machine;
    const Ref<Murvo_Array8> array = make_array<Murvo_Array8>(3, t_float);
    array_push_back(*array, 0.5);
    EXPECT_EQ(array_get_capacity(*array), 6);
    EXPECT_EQ(array_set_capacity(*array, 20), 20);
    EXPECT_EQ(array_set_capacity(*array, -1), 0);
    // The refused negative capacity has left the contents alone: the pushed value is still the
    // fourth element.
    EXPECT_EQ(*array->addr(3), 0.5);
    EXPECT_THAT(machine.lines(), ElementsAre("[murvo](via array): attempt to set negative array capacity!"));

    EXPECT_EQ(ugen_cget_next(*machine.vm.m_dac), 0);
    ugen_next(*machine.vm.m_dac, 0.25);
    // The value set on dac as a whole has reached its second channel as well.
    EXPECT_EQ(ugen_cget_next(machine.vm.m_dac->channel(1)), 0.25);

    const TempFolder folder;
    write_file("numbers", "12 0.75");
    const Ref<Murvo_IO_File> file = make_ref<Murvo_IO_File>();
    ASSERT_TRUE(file->open("numbers", Murvo_IO_File::FLAG_READONLY));
    EXPECT_EQ(fileio_readint(*file), 12);
    // Reading goes on from where the integer ended, so the second number comes from the same line.
    EXPECT_EQ(fileio_readfloat(*file), 0.75);
}

TEST(Spare, ADumpedParentLeavesItsChildrenRunningOnTheirOwn) {
    Machine machine;
    Murvo_VM_Shred& parent = machine.spork("fun void child() { day => now; } spork ~ child(); day => now;");
    machine.vm.run(1);
    ASSERT_EQ(parent.children.size(), 1u);
    // The reference stays usable after the parent is dumped, because the child remains in the
    // shreduler.
    Murvo_VM_Shred& child = *parent.children.begin()->second;
    const uint32_t child_id = child.xid;

    machine.vm.dump(parent);
    machine.vm.run(1);
    EXPECT_EQ(machine.vm.shreduler().lookup(child_id), &child);
    // The link to the parent must be cleared, or the child would point to a shred that is gone.
    EXPECT_EQ(child.parent, nullptr);
    // A later id passes over the one that the child still has.
    EXPECT_EQ(machine.vm.next_id(), child_id + 1);
    // The child was the last shred, so once it is freed the highest id falls back to 0.
    EXPECT_TRUE(machine.vm.free(child));
    machine.vm.run(1);
    EXPECT_EQ(machine.vm.shreduler().highest(), 0u);
}

TEST(Spare, TheHostCanBeJoinedAgainOnceSynthesisHasStarted) {
    Machine machine;
    EXPECT_TRUE(machine.vm.start_audio());
    machine.spork("Step s => dac; 0.5 => s.next; day => now;");
    machine.vm.run(2);
    ASSERT_TRUE(machine.vm.compensate_bbq());
    machine.vm.run(2);
    // The last four floats are the two frames played after rejoining. They still carry the Step's
    // value, so the shred and its connection came through.
    EXPECT_THAT(std::span(machine.io->output).last(4), ElementsAre(0.5, 0.5, 0.5, 0.5));

    // A machine that was never initialized has no host connection to renew, so the call is
    // refused.
    Murvo_VM raw{std::make_unique<Recording_IO>()};
    EXPECT_FALSE(raw.compensate_bbq());
}

}  // namespace
}  // namespace murvo::test
