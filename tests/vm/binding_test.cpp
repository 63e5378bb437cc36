// What the binding layer promises to native classes.
#include "compiler/binding.h"

#include "vm/machine.h"

namespace murvo::test {
namespace {

using testing::ElementsAre;

std::vector<std::string> g_events;

struct Animal {
    virtual ~Animal() { g_events.push_back("gone"); }
    virtual std::string call() const { return "..."; }
    void setAge(double years) { age = std::max(years, 0.0); }
    double age = 0;
};

struct Dog final : Animal {
    Dog() { g_events.push_back("dog"); }
    std::string call() const override { return "woof"; }
    // While age is 0 there is no output at all, which is not the same as an output of 0.
    std::optional<float> tick(float, const TickInfo& info) {
        return age > 0 ? std::optional<float>(info.now) : std::nullopt;
    }
    // No row in animals_query names this, yet it is called before the destructor, as the events in
    // the test show.
    void orphaned() { g_events.push_back("orphaned"); }
};

bool animals_query(Murvo_DL_Query*) {
    Murvo_Env& env = *Murvo_Env::instance();
    return declare_ugen<Animal>(env, "Animal")
               .control<&Animal::setAge, &Animal::age>("age")
               .method<&Animal::call>("string call()")
               .method("polar mix(complex c, string s, int i)",
                       [](Animal&, Complex c, Caller, const std::string& s, int i) {
                           // #(0, 1), "ab" and 4 give 1 + 2 + 4 = 7. For a null string the
                           // function is not entered: the script gets 0, not 1 + 4 = 5.
                           return Polar{c.im + static_cast<double>(s.size()) + i, 0};
                       })
               .end() &&
           declare_ugen<Dog, Animal>(env, "Dog", "Animal").end();
}

TEST(Binding, OneStateServesTheWholeAncestryAndDiesWithItsObject) {
    g_events.clear();
    Machine machine({.halt = false}, animals_query);
    machine.spork(R"(
        class Puppy extends Dog { 2 => age; }
        Step one => Gain product => blackhole;
        Puppy puppy => product;
        3 => product.op;
        <<< puppy.call(), puppy.age(), puppy.mix(#(0, 1), "ab", 4), puppy.mix(#(0, 1), null, 4) >>>;
        5::samp => now;
        <<< product.last(), -1 => puppy.age >>>;
        5::samp => now;
        <<< product.last() >>>;)");
    // Twenty samples outlast the script's two waits of five, so its shred has ended and let go of
    // the puppy before the events are read.
    machine.vm.run(20);
    // An invalid output is left out of a product, where a zero would silence it.
    EXPECT_THAT(machine.lines(), ElementsAre("woof 2.000000 %(7.0000,0.0000*pi) %(0.0000,0.0000*pi)",
                                             "5.000000 0.000000", "1.000000 :(float)"));
    // One "dog" for Puppy, Dog and Animal together: the three classes share a single native state.
    EXPECT_THAT(g_events, ElementsAre("dog", "orphaned", "gone"));
}

TEST(Binding, RefusesRowsThatWouldMisreadMemory) {
    Machine machine({.halt = false}, animals_query);
    Murvo_Env& env = *machine.compiler.env;
    // setAge takes a double, so an int argument would be read as the wrong type.
    EXPECT_FALSE(declare_class<Animal>(env, "A").method<&Animal::setAge>("void age(int years)").end());
    // B claims Animal as its parent but its state is a std::string, on which the inherited setAge
    // and call would run.
    EXPECT_FALSE(declare_ugen<std::string>(env, "B", "Animal").end());
    EXPECT_THAT(machine.lines(),
                ElementsAre("[murvo]: import error: 'void age(int years)' does not match its native function",
                            "[murvo]: import error: 'B' must name its parent's state as its base"));
}

}  // namespace
}  // namespace murvo::test
