// The passes without a machine: the built-in classes have no members, and nothing is emitted.
#pragma once

#include <gmock/gmock.h>

#include <regex>

#include "frontend/builtins.h"
#include "frontend/murvo_check.h"
#include "frontend/murvo_parse.h"
#include "frontend/murvo_scan.h"
#include "support/captured_output.h"

namespace murvo::test {

// Tests derive from this to run the passes on small programs. Each test has a fresh environment,
// while successive check() calls within one test share it.
class CheckerFixture : public testing::Test {
protected:
    struct Refused {
        std::string text;
        /// The lines, without their file and line number.
        std::string messages;
    };

    // The order matters: the built-in classes need their empty namespaces and UGen information
    // before the global values, such as dac and adc, are entered with those types.
    CheckerFixture() {
        enter_builtin_types(env);
        for (Murvo_Type* type : {&t_object, &t_array, &t_string, &t_ugen, &t_uana, &t_shred, &t_event, &t_io,
                                 &t_fileio, &t_class, &t_thread}) {
            type->info = env.context->new_Murvo_Namespace();
            declare_class_name(env, type, env.global());
        }
        t_uana.ugen_info = t_ugen.ugen_info = env.context->new_Murvo_UGen_Info();
        g_t_dac = g_t_adc = &t_ugen;
        enter_global_values(env, 44100);
        reserve_names(env);
        // A refused program rolls the global scope back to the last commit, so without this one it
        // would take the built-in names with it.
        env.global()->commit();
    }
    // The built-in types are globals that outlive the environment, but what they point to was made
    // by its context, so it has to be forgotten for the next test.
    ~CheckerFixture() override {
        Murvo_Env::shutdown();
        forget_builtin_members();
    }

    /// The checked context, whose public class stays declared; null when the text is refused.
    Murvo_Context* check(std::string_view text) {
        // messages() thus tells of the latest check alone.
        output.clear();
        auto context = type_engine_make_context(murvo_parse("t", text), "t");
        a_Program_* tree = context->parse_tree.get();
        type_engine_load_context(env, *context);
        // A pass relies on what the earlier ones have entered, so the first that refuses the
        // program stops the rest.
        const bool passed = type_engine_scan0_prog(env, tree) && type_engine_scan1_prog(env, tree) &&
                            type_engine_scan2_prog(env, tree) && type_engine_check_context(env, *context);
        passed ? env.global()->commit() : env.global()->rollback();
        type_engine_unload_context(env);

        // Accepted or refused, a program must leave every scope it entered, or the next check
        // would begin in the wrong one.
        EXPECT_TRUE(env.curr == env.global() && !env.class_def && !env.func && env.breaks.empty() &&
                    env.class_scope_depth == 0)
            << "unbalanced after " << text;
        // The environment keeps accepted contexts, so the returned pointer stays valid while later
        // checks run. A refused one is destroyed here.
        return passed ? env.kept_contexts.emplace_back(std::move(context)).get() : nullptr;
    }

    std::string messages() const {
        // Strips a prefix such as "[t]:line(3): ", of which the line part may be absent.
        static const std::regex kPlace(R"(\[\w+\]:(line\(\d+\):)? )");
        return std::regex_replace(output.text(), kPlace, "");
    }

    void expect_refused(std::initializer_list<Refused> cases) {
        for (const auto& [text, expected] : cases) {
            EXPECT_FALSE(check(text)) << text;
            EXPECT_EQ(messages(), expected + '\n') << text;
        }
    }

    void expect_accepted(std::initializer_list<const char*> texts) {
        for (const char* text : texts) EXPECT_TRUE(check(text)) << text << '\n' << output.text();
    }

    // Declared before env, so that it already captures while the environment starts up.
    CapturedOutput output;
    Murvo_Env& env = (Murvo_Env::startup(), *Murvo_Env::instance());
};

}  // namespace murvo::test
