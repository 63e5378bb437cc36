// Calls every native method of every class with extreme arguments while the object makes sound.
// A crash, a hang or a sanitizer's report is the failure; the last line printed names the class.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <random>

#include "host/engine.h"
#include "host/entry.h"
#include "support/files.h"
#include "support/jack_server.h"
#include "support/linked_engine.h"
#include "support/native_classes.h"
#include "support/restore.h"

namespace murvo::test {
namespace {

using Texts = std::vector<std::string>;

constexpr int kBlock = 64;
constexpr int kShards = 8;
constexpr int kRandomCalls = 400;

/// The values below are built from these.
constexpr const char* kPrelude = R"(
    1.0 / 0.0 => float inf;  0.0 / 0.0 => float nan;  1000000000000000000.0 => float huge;
    huge * huge * huge * huge * huge * huge * huge * huge => float vast;
    fun string no_string() { return null; }
)";

const Texts kFloats = {"0.0",
                       "0.5",
                       "1.0",
                       "(-1.0)",
                       "128.0",
                       "44100.0",
                       "3000000000.0",
                       "huge",
                       "(-huge)",
                       "(vast * vast)",
                       "(1.0 / vast / vast)",
                       "inf",
                       "(-inf)",
                       "nan"};

Texts extremes_of(const Murvo_Type& type) {
    const auto each_float = [](const std::string& before, const std::string& after) {
        Texts texts;
        for (const std::string& number : kFloats) texts.push_back(before + number + after);
        return texts;
    };
    switch (type.type_id) {
    case te_int: return {"0", "1", "2", "(-1)", "128", "2147483647", "(-2147483647 - 1)"};
    case te_float: return kFloats;
    case te_dur: return each_float("", "::samp");
    case te_time: return each_float("(now + ", "::samp)");
    case te_complex: return each_float("#(1, ", ")");
    case te_polar: return each_float("%(1, ", ")");
    // The one real text is also an address, so that nothing is ever sent off this machine.
    case te_string: return {"no_string()", "\"\"", "\"127.0.0.1\""};
    case te_array: {
        Texts arrays = {"null", "new " + type.name + "[0]", "new " + type.name + "[1]",
                        "new " + type.name + "[3000]"};
        for (const std::string& value : extremes_of(*type.array_type)) {
            arrays.push_back("[" + value + ", " + value + ", " + value + ", " + value + "]");
        }
        return arrays;
    }
    default: return {"null", "new " + type.name};
    }
}

/// Gets an object into the state in which it does the most.
std::string warm_up(const Murvo_Type& type) {
    static const std::map<std::string, std::string> kByClass = {
        {"UGen", "input => o => dac;"},
        {"UAna", "input => FFT fft =^ o;"},
        {"SndBuf", "o.read(\"special:dope\"); o.loop(1);"},
        {"WvIn", "o.path(\"special:sinewave\");"},
        {"LiSa", "o.duration(100::samp); o.record(1); o.play(1);"},
        {"DelayP", "o.max(200::samp);"},
        {"Envelope", "o.keyOn();"},
        {"ZilInstrument", "o.noteOn(0.8);"},
        {"FileIO", "o.open(\"scratch\");"},
    };
    if (type.ugen_info && type.ugen_info->num_ins == 0) return "o => dac;";
    const auto own = kByClass.find(type.name);
    return (type.parent ? warm_up(*type.parent) : "") + (own == kByClass.end() ? "" : own->second);
}

class Extremes : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // The engine has a complaint about most of these calls. The sanitizers write to the descriptor.
        stdout = stderr = silence_.get();
        ASSERT_TRUE(std::freopen("/dev/null", "r", stdin));
        ASSERT_EQ(murvomain(kBlock, 44100), 0);
        ASSERT_EQ(parse_score("new Event => now;"), 0);
    }

    /// Each argument in turn goes through its extremes, while the others hold a random one of theirs.
    Texts calls_of(const Murvo_Func& func) {
        const auto call = [&](size_t varied, const std::string& value) {
            std::string text = "o." + func.def->name->name + "(";
            for (size_t i = 0; i < func.args.size(); ++i) {
                const Texts others = extremes_of(*func.args[i]->type);
                text += (i ? ", " : "") + (i == varied ? value : others[random_() % others.size()]);
            }
            return text + ");";
        };
        if (func.args.empty()) return {call(0, "")};
        Texts calls;
        for (size_t i = 0; i < func.args.size(); ++i) {
            for (const std::string& value : extremes_of(*func.args[i]->type)) calls.push_back(call(i, value));
        }
        return calls;
    }

    /// Runs the calls on one new object, a few samples apart, each in a shred of its own, since a null array
    /// may end the shred that passes it.
    void play(const Murvo_Type& type, const Texts& calls) {
        std::string script = kPrelude + ("Noise input; " + type.name + " o; " + warm_up(type));
        for (size_t i = 0; i < calls.size(); ++i) {
            script += "\nfun void f" + std::to_string(i) + "() { " + calls[i] + " }";
            script += " spork ~ f" + std::to_string(i) + "(); 8::samp => now;";
            if (type <= t_uana) script += " o.upmurvo();";
        }
        ASSERT_EQ(parse_score((script + " 100::samp => now;").c_str()), 0) << script;
        do {
            std::vector<float> block(2 * kBlock);
            pull_cb2(reinterpret_cast<char*>(block.data()), kBlock);
            ASSERT_TRUE(std::ranges::all_of(block, [](float x) { return std::isfinite(x); })) << script;
        } while (g_vm->shreduler().shreds.size() != 1);
    }

    TempFolder folder_;
    /// The MIDI classes find no ports here, without reaching a server that another test starts or ends.
    WithoutJack no_jack_;
    const std::unique_ptr<FILE, int (*)(FILE*)> silence_{std::fopen("/dev/null", "w"), std::fclose};
    const Restore<FILE*> stdout_{stdout}, stderr_{stderr};
    const StopsEngine stops_;
    std::minstd_rand random_;
};

TEST_P(Extremes, EveryMethodSurvivesThem) {
    const std::vector<const Murvo_Type*> classes = native_classes();
    ASSERT_GT(classes.size(), 80u);
    for (size_t i = GetParam(); i < classes.size(); i += kShards) {
        const Murvo_Type& type = *classes[i];
        dprintf(STDERR_FILENO, "%s\n", type.name.c_str());
        Texts all;
        for (const Murvo_Type* level = &type; level; level = level->parent) {
            for (const Murvo_Func* func : own_functions(*level)) {
                // These end the host or the sleeping shred on purpose.
                const std::string& name = func->def->name->name;
                if (type.name == "Machine" && (name == "crash" || name == "remove")) continue;
                const Texts calls = calls_of(*func);
                if (level != &t_ugen || &type == &t_ugen) play(type, calls);
                all.insert(all.end(), calls.begin(), calls.end());
            }
        }
        // What one call leaves behind may only hurt in another.
        Texts mixed;
        while (mixed.size() < kRandomCalls) mixed.push_back(all[random_() % all.size()]);
        play(type, mixed);
    }
}

INSTANTIATE_TEST_SUITE_P(Shard, Extremes, testing::Range(0, kShards));

}  // namespace
}  // namespace murvo::test
