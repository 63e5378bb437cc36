/*
 * Reads the words of the command line once, from left to right, into the fields of `Options`, and
 * holds the help text. Numbers go through one helper that also checks their range. The first word
 * that does not fit throws a `Failure`, so no half-read `Options` reaches the caller. An optional
 * field whose option was not given stays empty, which lets the audio code choose its own rate or
 * length.
 */
#include "platform/murvo_host/options.h"

#include <charconv>

#include "base/util_string.h"

namespace murvo::max {
namespace {

constexpr int kMaxSeconds = 1'000'000, kMaxRate = 768'000, kMaxVectorSize = 65'536, kMaxValueInlets = 8;

// Both limits are allowed, and the whole text has to be the number: for an int, "64k" stops at the
// k and "44100.5" at the point, so both are refused.
template <class Number>
Number number_for(const std::string& option, std::string_view text, int low, int high) {
    Number number{};
    const auto [end, fault] = std::from_chars(text.begin(), text.end(), number);
    // The range test is negated as a whole so that "nan", which parses as a double, is refused
    // too: it fails both comparisons.
    if (fault != std::errc() || end != text.end() || !(number >= low && number <= high)) {
        throw Failure(format("%s takes a number from %d to %d", option.c_str(), low, high));
    }
    return number;
}

}  // namespace

const char kHelp[] = R"(usage: murvo-host FILE [options]

Runs one murvo~ object, and stands in for the Max patch around it. FILE is a script, which is read
into buffer 0 and run, or a saved patch, which waits for a message such as "goscript 0". A rendering
runs FILE after the lines piped to it. The status is 1 when something asked for was not done.

  --out FILE.wav  render to a file as fast as possible, instead of playing until interrupted
  --in FILE.wav   feed the audio inlets (adc) from a file, instead of the sound device
  --seconds N     stop after this long; a rendering lasts as long as its input, or else 10 seconds
  --rate N        sample rate; that of the input file or the sound device, or else 44100
  --vector N      frames in a signal vector (64)
  --inlets N      value inlets of a script's object, 0 to 8 (8)
  --help          show this text

Each line on standard input is a message to the object:
  goscript 0      read 1 bass.mz      var 1 440      text SinOsc s => dac; 1::second => now;
or one of these:
  inlet N VALUE   send a number to value inlet N, counted from 1
  dsp on          start signal processing afresh; scripts have to be run again
  dsp off         stop it
  save FILE       write the patch, with all its scripts

While a script waits at a prompt of ConsoleInput, the next line is its answer instead.
The Max window and the info outlet ("info: ...") are printed.
)";

Options::Options(std::span<char* const> arguments) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string word = arguments[i];
        // Moves the loop's own index, so the word taken as a value is not looked at again as an
        // option, even if it begins with a dash.
        const auto value = [&] {
            if (++i == arguments.size()) throw Failure(word + " needs a value");
            return arguments[i];
        };
        if (word == "--help" || word == "-h") {
            help = true;
        } else if (word == "--out") {
            out = value();
        } else if (word == "--in") {
            in = value();
        } else if (word == "--seconds") {
            seconds = number_for<double>(word, value(), 0, kMaxSeconds);
        } else if (word == "--rate") {
            rate = number_for<int>(word, value(), 1, kMaxRate);
        } else if (word == "--vector") {
            vector_size = number_for<int>(word, value(), 1, kMaxVectorSize);
        } else if (word == "--inlets") {
            value_inlets = number_for<int>(word, value(), 0, kMaxValueInlets);
        } else if (word.starts_with('-') || !file.empty()) {
            // A second file name ends up here as well as an unknown option.
            throw Failure("what is " + word + "? See --help");
        } else {
            file = word;
        }
    }
    // Checked after the loop, so that --help counts wherever it stands.
    if (file.empty() && !help) throw Failure("name a script or a patch; see --help");
}

}  // namespace murvo::max
