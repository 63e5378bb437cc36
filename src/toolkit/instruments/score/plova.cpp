/*
 * Turns the text of a score into messages, one for each call of nextMessage. A line goes from
 * there to parseThis, which splits it with subStrings, finds its first field in plova_msgs and
 * fills the data values by the rules of that row. The results stay in the parser's members, where
 * the getters read them until a later line overwrites them. Lines that hold no message are
 * skipped.
 */
#include "toolkit/instruments/score/plova.h"

#include <algorithm>
#include <cstdlib>

#include "base/murvo_errmsg.h"
#include "base/numeric.h"
#include "base/util_string.h"
#include "toolkit/instruments/score/plova_messages.h"

namespace murvo::zil {
namespace plova {
namespace {

// Indices into Fields::text, in the order in which a line is written. Data starts at index 3,
// which leaves two of the kFields places for it.
enum { kName, kTime, kChannel, kFirstData };

std::string_view without_line_end(std::string_view line) {
    return line.substr(0, line.find('\n'));
}

int parse_int(const std::string& field) {
    return saturate(std::strtol(field.c_str(), nullptr, 10));
}

template <class Predicate>
std::string names_where(Predicate matches) {
    std::string names;
    for (const Message& message : plova_msgs) {
        if (matches(message)) names.append(message.name) += ',';
    }
    return names;
}

}  // namespace

int ignore(char c) {
    return c == '\0' || c == '\n' ? 1 : c == '/' ? 2 : 0;
}

int delimit(char c) {
    return c == ' ' || c == ',' || c == '\t';
}

size_t nextChar(std::string_view text) {
    // A run of 31 delimiters is still accepted and gives 31; one of 32 gives kLineSize, which no
    // accepted run can reach. Empty text gives 0.
    const size_t index = std::ranges::find_if_not(text, delimit) - text.begin();
    return index < kFieldSize ? index : kLineSize;
}

int subStrings(std::string_view line, Fields& fields, std::string& remainder) {
    line = without_line_end(line);
    fields = {};
    // Missing fields point at the end of the line, so taking the text from there gives an empty
    // string.
    fields.positions.fill(line.size());
    size_t at = 0;
    for (size_t count = 0; count < kFields; ++count) {
        const size_t gap = nextChar(line.substr(at));
        if (gap == kLineSize) return 0;
        at += gap;
        if (at == line.size()) return count;
        // The start of this field is where the line goes on after the one before. "Chord 0.0 1 60
        // Cmaj 7" gives the positions 6, 10, 12, 15 and 19.
        if (count > 0) fields.positions[count - 1] = at;

        const std::string_view rest = line.substr(at);
        fields.text[count].assign(rest.begin(), std::ranges::find_if(rest, delimit));
        if (fields.text[count].size() >= kFieldSize) return 0;
        at += fields.text[count].size();
    }
    fields.positions.back() = at;
    remainder = std::string(line.substr(at)) + '\n';
    return kFields;
}

}  // namespace plova

PLOVA::PLOVA(const std::string& fileName) : scoreFile_(std::fopen(fileName.c_str(), "r")) {
    if (!scoreFile_) {
        handleError("[murvo](via PLOVA): Could not open or find file (" + fileName + ").",
                    ZilError::FILE_MISSING);
    }
    // The getters hold the first message as soon as the score is open, so a caller must use it
    // before asking for the next.
    nextMessage();
}

long PLOVA::nextMessage() {
    char line[plova::kLineSize];
    while (scoreFile_ && std::fgets(line, sizeof line, scoreFile_.get())) {
        if (parseThis(line) != kNoMessage) return messageType_;
    }
    print_out("// End of Score. Thanks for using PLOVA!!\n");
    return messageType_ = kEndOfScore;
}

long PLOVA::parseThis(const std::string& line) {
    using namespace plova;

    messageType_ = kNoMessage;
    // For an empty line start equals its length, and indexing a std::string there gives '\0',
    // which ignore counts as an end.
    if (const size_t start = nextChar(line); start == kLineSize || ignore(line[start])) {
        if (start != kLineSize && line[start] == '/') print_out("// CommentLine: %s\n", line.c_str());
        return kNoMessage;
    }
    Fields fields;
    if (subStrings(line, fields, remainderString_) == 0) return kNoMessage;

    messageTypeString_ = fields.text[kName];
    const Message* message = std::ranges::find(plova_msgs, messageTypeString_, &Message::name);
    if (message == std::end(plova_msgs)) {
        print_out("Couldn't parse this message field: =%s\n %s\n", messageTypeString_.c_str(), line.c_str());
        return kNoMessage;
    }

    const std::string& time = fields.text[kTime];
    // The sign carries the kind of time: "=2.5" becomes -2.5, while "2.5" stays 2.5.
    delta_ = time.starts_with('=') ? -parse_float(time.substr(1)) : parse_float(time);
    channel_ = parse_int(fields.text[kChannel]);

    // Advances only when a rule takes something from the line. "Volume 0 1 64" gets 7 from its
    // row, so 64 is still at index 3 for the second value.
    size_t next = kFirstData;
    const auto read = [&](int rule, double& value) {
        switch (rule) {
        case kNone: value = byteTwo_; break;
        case kReal: value = parse_float(fields.text[next++]); break;
        case kInt: value = parse_int(fields.text[next++]); break;
        // Field next begins at positions[next - 1]. For "Chord 0.0 1 60 Cmaj 7" that is 15, so the
        // remainder is "Cmaj 7"; the numeric value keeps what it held.
        case kText: remainderString_ = without_line_end(line).substr(fields.positions[next++ - 1]); break;
        default: value = rule;
        }
    };
    // The order matters, because a second rule of kNone copies byteTwo_. A message without data
    // leaves both values as they were.
    if (message->data2 != kNone) {
        read(message->data2, byteTwo_);
        read(message->data3, byteThree_);
    }
    return messageType_ = message->type;
}

long PLOVA::getByteTwoInt() const {
    return saturate(byteTwo_);
}

long PLOVA::getByteThreeInt() const {
    return saturate(byteThree_);
}

std::string PLOVA::whatsThisType(long type) {
    return plova::names_where([type](const plova::Message& message) { return message.type == type; });
}

std::string PLOVA::whatsThisController(long number) {
    return plova::names_where([number](const plova::Message& message) {
        return message.type == plova::kControlChange && message.data2 == number;
    });
}

}  // namespace murvo::zil
