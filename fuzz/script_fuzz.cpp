// Script text: compiled and, when it is accepted, run for some blocks.
#include <cstring>
#include <random>

#include "base/murvo_errmsg.h"
#include "sandbox.h"
#include "target.h"

using namespace murvo;

namespace {

constexpr long kFrames = 512;
/// A script may loop for ever. The machine is interrupted after so long.
constexpr std::chrono::milliseconds kLongestRun{20};

bool contains(std::string_view text, std::string_view word) {
    return text.find(word) != text.npos;
}

}  // namespace

void fuzz(std::string_view text) {
    // These write wherever they are told to.
    if (contains(text, "FileIO") || contains(text, "WvOut")) return;
    Sandbox& engine = Sandbox::next();
    if (!engine.compiler.go("fuzz", text)) {
        // The emitter's model of the stack found that the checker had let something through.
        if (contains(EM_lasterror(), "(emit): internal error") && !contains(EM_lasterror(), "unhandled"))
            std::abort();
        return;
    }
    engine.vm.run();
    engine.vm.spork(*engine.compiler.output(), nullptr);
    {
        const std::jthread limit([&](std::stop_token stop) {
            if (XThread::sleep(stop, kLongestRun)) engine.vm.pause();
        });
        engine.vm.run(kFrames);
    }
    engine.remove_all_shreds();
}

#ifdef MURVO_LIBFUZZER
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t limit);

namespace {

/// Roughly the language's tokens: words and numbers, runs of operator characters, single brackets.
std::vector<std::string> split(std::string_view text) {
    const auto family = [](unsigned char c) {
        return std::isalnum(c) || c == '_' ? 1 : std::strchr("=<>@^+-*/%&|!:", c) ? 2 : 0;
    };
    std::vector<std::string> tokens;
    for (size_t start = 0, end; start < text.size(); start = end) {
        for (end = start + 1;
             end < text.size() && family(text[end]) && family(text[end]) == family(text[start]);)
            ++end;
        while (end < text.size() && text[end] == ' ') ++end;
        tokens.emplace_back(text.substr(start, end - start));
    }
    return tokens;
}

}  // namespace

/// Changing bytes seldom leaves a text that parses, so mostly this moves whole tokens about.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t limit, unsigned seed) {
    std::minstd_rand random(seed);
    std::vector<std::string> tokens = split({reinterpret_cast<char*>(data), size});
    if (tokens.empty() || random() % 4 == 0) return LLVMFuzzerMutate(data, size, limit);

    const auto any = [&] { return tokens.begin() + random() % tokens.size(); };
    const auto short_run = [&](auto from) {
        return from + std::min<ptrdiff_t>(random() % 6, tokens.end() - from);
    };
    const auto source = any(), target = any();
    if (random() % 2) {
        const auto alike = [&](const std::string& token) {
            return !std::isalnum(token[0] & 0x7F) == !std::isalnum((*target)[0] & 0x7F);
        };
        if (const auto other = std::find_if(source, tokens.end(), alike); other != tokens.end())
            *target = *other + ' ';
    } else {
        const std::vector<std::string> copied(source, short_run(source));
        tokens.insert(tokens.erase(target, short_run(target)), copied.begin(), copied.end());
    }
    std::string text;
    for (const std::string& token : tokens) text += token;
    return text.copy(reinterpret_cast<char*>(data), limit);
}
#endif
