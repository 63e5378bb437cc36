// Reading standard input without ever blocking, so that a reader's thread can always be asked to stop.
#pragma once

namespace murvo {

/// A turn at standard input. The input belongs to the whole process, with the host and other engines in it:
/// while one reader has its turn the others find nothing, so none loses a byte that it saw waiting.
class StandardInput {
public:
    enum class Result { Byte, Nothing, End, Error };

    StandardInput() { take_turn(); }
    StandardInput(const StandardInput&) = delete;
    ~StandardInput();

    /// Takes one byte and no more: what follows it may be meant for another reader. When the turn was
    /// another's so far, it asks for it again.
    Result read(char& byte);

private:
    bool take_turn();

    bool has_turn_ = false;
};

}  // namespace murvo
