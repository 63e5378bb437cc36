// Making and freeing objects, and engines that are not whole.

#include "max/fixture.h"

namespace murvo::max {
namespace {

using testing::Each;

// Checks what an object reports when it is made, freed or joined to an engine whose entries are
// missing. Tests send messages to the fixture's box, or to one made with create(), and compare the
// reported lines word for word. window() hands over the lines gathered since its last call, so a
// test may call it once just to discard old lines. The atom test at the end needs no object.
const std::string kBanner = "murvo~ -- Murvo music language, v. 1.6 (Murvo v. 1.2.1.3)";

std::string cannot_find(const std::string& name, const std::filesystem::path& place) {
    return "error: cannot find " + name + ", looked here: " + place.string();
}

using Object = PartialEngineTest;

TEST_F(Object, IntroducesItself) {
    EXPECT_EQ(greeting, Lines{kBanner});
    EXPECT_EQ(send(box, "version"), Lines{"murvo~, v. 1.6 (Murvo v. 1.2.1.3)"});
    EXPECT_EQ(box->assistance(1, 0), "signal/text (score commands) in");
    EXPECT_EQ(box->assistance(1, 1), "signal/inletvals in");
    EXPECT_EQ(box->assistance(2, 1), "signal out");
    EXPECT_EQ(box->assistance(2, 2), "info out");
    ASSERT_EQ(box->outlets().size(), 3u);
    EXPECT_TRUE(box->outlets()[0].is_signal && box->outlets()[1].is_signal);
    EXPECT_FALSE(box->outlets()[2].is_signal);
    EXPECT_EQ(send(box, "edclose 1"), Lines{"error: murvo~: no such message: edclose"});
}

TEST_F(Object, ArgumentsChooseTheInlets) {
    const std::string too_many = "error: sorry, only 10 total inlets are allowed!";
    const std::string stereo = "error: sorry, murvo~ only does stereo i/o right now.";
    // An inlet count of 0 stands for a refused object. Fewer than 2 audio inlets count as 2, so "1
    // 3" gives 2 + 3 = 5 with a warning, and "1 9" is refused for 2 + 9 = 11. The longest number
    // is the largest 64-bit integer, to which not even 1 can be added without overflow.
    const std::tuple<std::string, int, std::string> cases[] = {
        {"", 2, ""},          {"2 8", 10, ""},      {"0 8", 10, ""},
        {"-1 -5", 2, ""},     {"1 3", 5, stereo},   {"2 9", 0, too_many},
        {"1 9", 0, too_many}, {"6 5", 0, too_many}, {"9223372036854775807 1", 0, too_many},
    };
    for (const auto& [arguments, inlets, report] : cases) {
        window();
        const Box* made = create("murvo~ " + arguments);
        EXPECT_EQ(made ? made->inlets() : 0, inlets) << arguments;
        const std::string first = window().at(0);
        EXPECT_EQ(first.starts_with("error: sorry") ? first : "", report) << arguments;
    }
}

TEST_F(Object, NumbersAtAudioInletsAreNotUsed) {
    EXPECT_EQ(send(box, "5"), Lines{"murvo~: received int number 5 at inlet 0, but not using it"});
    EXPECT_EQ(send(box, "0.5", 1),
              Lines{"murvo~: received float number 0.500000 at inlet 1, but not using it"});
}

TEST_F(Object, FreeingLeavesNothingThatRefersToIt) {
    patcher.start_dsp(kRate, kVector);
    // The object is removed while an editor is open on it and a text message still waits in the
    // queue.
    box->double_click();
    box->send(parse_atoms("text late"));
    patcher.remove(box);
    patcher.run_deferred();
    EXPECT_EQ(compiled(), "");
    EXPECT_EQ(gensym("#X")->thing, nullptr);
}

TEST_F(Object, MissingEntriesAreReportedAndNeverCalled) {
    const auto file = test::built("tests/partial/murvo-dylibs/murvodylib.so");
    window();
    box = create("murvo~ 2 1");
    // murvomain and pull_cb2 exist at the null address and are reported in their own words; the
    // other three are absent and are named with the path that was searched.
    EXPECT_EQ(window(), (Lines{"error: murvo~ could not find murvomain()",
                               "error: murvo~ could not find pull_cb2()", cannot_find("check_bang", file),
                               cannot_find("check_vals", file), cannot_find("inlet_set", file)}));
    box->connect_signal(0);
    box->build_chain(kRate, kVector);
    EXPECT_EQ(window(),
              (Lines{"error: murvo~ could not call murvomain()", "error: murvo~ could not findpull_cb2()",
                     cannot_find("check_bang", file), cannot_find("check_vals", file),
                     cannot_find("inlet_set", file), "error: problem parsing Murvo 'keepalive' script"}));

    // Starting from ones shows that process() writes silence and does not merely leave the frames
    // alone.
    std::vector<float> frames(kChannels * kVector, 1.0f);
    box->process(frames);
    EXPECT_THAT(frames, Each(0.0f));
    EXPECT_EQ(send(box, "3", 2), Lines{});
}

struct NoEngine : MaxTest {
    NoEngine() : MaxTest("nowhere") {}
};

TEST_F(NoEngine, TheObjectStillWorks) {
    EXPECT_EQ(greeting, (Lines{"error: couldn't find the murvo-dylibs folder!", kBanner}));
    Box* box = create();
    Lines reports;
    for (const char* name :
         {"murvomain", "pull_cb2", "parse_score", "check_bang", "check_vals", "inlet_set"}) {
        reports.push_back(cannot_find(name, "/murvodylib.so"));
    }
    EXPECT_EQ(window(), reports);
    patcher.start_dsp(kRate, kVector);
    // The start looks for the entries again, so the same reports come a second time.
    EXPECT_EQ(window(), reports);
    EXPECT_EQ(send(box, "text anything"), Lines{});
}

TEST(Atoms, SurviveBeingWrittenAsText) {
    // The quotes must survive: without them "12" would come back as a number and "$2" as a
    // variable. Likewise 2.0 keeps its point so that it stays a float.
    const std::string line = R"(word -3 2.0 0.25 $1 ; , inf "" "12" "$2" "a b;\n\"\\")";
    const std::vector<t_atom> atoms = parse_atoms(line);
    EXPECT_EQ(format_atoms(atoms), line);
    ASSERT_EQ(atoms.size(), 12u);
    EXPECT_EQ(std::get<long>(atoms[1]), -3);
    EXPECT_EQ(std::get<float>(atoms[2]), 2.0f);
    EXPECT_EQ(name_of(atoms[7]), "inf");
    EXPECT_EQ(name_of(atoms[11]), "a b;\n\"\\");
}

}  // namespace
}  // namespace murvo::max
