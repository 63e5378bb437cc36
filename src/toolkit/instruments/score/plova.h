// Reads PLOVA scores: MIDI-like messages as text, one on each line.
//
//     // name       time   channel  data
//     NoteOn        0.0    1        60 100
//     Volume        =2.5   1        64.0
//
// Blanks, tabs and commas separate the fields. A time counts from the message before it, or with "=" from
// the start of the score.
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/zil.h"

namespace murvo::zil {
namespace plova {

inline constexpr size_t kFields = 5;
/// A field, and a run of delimiters, must be shorter than this.
inline constexpr size_t kFieldSize = 32;
inline constexpr size_t kLineSize = 1024;

/// 1 for the end of a line, 2 for the start of a comment, else 0.
int ignore(char c);
int delimit(char c);
/// The index of the first character that is no delimiter; `kLineSize` when the run of them is too long.
size_t nextChar(std::string_view text);

struct Fields {
    std::array<std::string, kFields> text;    ///< empty where the line has too few
    std::array<size_t, kFields> positions{};  ///< where the line goes on after each
};

/// Splits a line and returns the number of its fields, or 0 when a field or a gap is too long. Only a line
/// that fills all fields sets `remainder`, to what follows them and a line end.
int subStrings(std::string_view line, Fields& fields, std::string& remainder);

}  // namespace plova

class PLOVA final : public Zil {
public:
    static constexpr long kNoMessage = 0;
    static constexpr long kEndOfScore = -1;

    /// A parser without a score.
    PLOVA() = default;
    /// Opens a score and reads its first message. Throws `ZilError` when it cannot.
    explicit PLOVA(const std::string& fileName);

    /// Reads on to the next message and returns its type.
    long nextMessage();
    /// Returns the type of the line's message. Comments and unknown names are shown on standard output.
    long parseThis(const std::string& line);

    long getType() const { return messageType_; }
    long getChannel() const { return channel_; }
    /// Negative for a time from the start of the score.
    double getDelta() const { return delta_; }
    double getByteTwo() const { return byteTwo_; }
    double getByteThree() const { return byteThree_; }
    long getByteTwoInt() const;
    long getByteThreeInt() const;
    const std::string& getRemainderString() const { return remainderString_; }
    const std::string& getMessageTypeString() const { return messageTypeString_; }

    // The names of all messages of this kind, each followed by a comma.
    static std::string whatsThisType(long type);
    static std::string whatsThisController(long number);

private:
    struct CloseFile {
        void operator()(FILE* file) const { std::fclose(file); }
    };

    std::unique_ptr<FILE, CloseFile> scoreFile_;
    long messageType_ = kNoMessage;
    std::string messageTypeString_;
    long channel_ = 0;
    double delta_ = 0.0;
    double byteTwo_ = 0.0, byteThree_ = 0.0;
    std::string remainderString_;
};

}  // namespace murvo::zil
