// A patch with the built murvo~ loaded, in an empty folder. The test is both the user and the audio thread.
#pragma once

#include <gmock/gmock.h>

#include <utility>

#include "platform/max/atoms.h"
#include "platform/max/patcher.h"
#include "support/captured_output.h"
#include "support/files.h"

namespace murvo::max {

using Lines = std::vector<std::string>;

class MaxTest : public testing::Test {
protected:
    static constexpr int kRate = 44100, kVector = 16;

    /// `engine_place` is where the host looks for the folder "murvo-dylibs".
    explicit MaxTest(const std::filesystem::path& engine_place = test::built("")) : patcher({engine_place}) {
        patcher.on_window = [this](const std::string& line, bool is_error) {
            window_.push_back((is_error ? "error: " : "") + line);
        };
        EXPECT_TRUE(patcher.load_external(test::built("murvo~.so")));
        greeting = window();
    }

    Box* create(std::string_view text = "murvo~") { return patcher.create(parse_atoms(text)); }

    /// Delivers a message and lets the main thread catch up. Returns what the window said to it.
    Lines send(Box* box, std::string_view message, int inlet = 0) {
        window();
        box->send(parse_atoms(message), inlet);
        patcher.run_deferred();
        return window();
    }

    /// Fills a buffer by way of the editor, which takes any bytes, and makes it current.
    void type(Box* box, int buffer, const std::string& text) {
        send(box, "openscript " + std::to_string(buffer));
        box->editor()->text = text;
        box->close_editor();
    }

    /// What the editor shows of a buffer, which becomes current.
    std::string script(Box* box, int buffer) {
        send(box, "setscript " + std::to_string(buffer));
        return current_script(box);
    }

    std::string current_script(Box* box) {
        box->double_click();
        const std::string text = box->editor()->text;
        box->close_editor();
        return text;
    }

    /// The lines since the last look.
    Lines window() { return std::exchange(window_, {}); }

private:
    Lines window_;

protected:
    test::TempFolder folder;
    test::CapturedOutput printed;
    Patcher patcher;
    Lines greeting;
};

/// One object, on the engine that only prints the texts it is given.
class PartialEngineTest : public MaxTest {
protected:
    PartialEngineTest() : MaxTest(test::built("tests/partial")) {}

    /// The texts compiled since the last look, each in braces.
    std::string compiled() {
        const std::string texts = printed.out();
        printed.clear();
        return texts;
    }

    Box* box = create();
};

}  // namespace murvo::max
