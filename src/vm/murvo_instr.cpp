// What instructions look like in a listing.
#include "vm/murvo_instr.h"

#include "base/util_string.h"

namespace murvo {
namespace {

// How `params` prints an instruction's operands. The third column of MURVO_INSTRUCTIONS uses these
// names, so renaming one means changing the list as well.
enum class Shows {
    None,
    Int,
    Float,
    Pair,
    Count,
    Size,
    Target,
    Variable,
    Component,
    Offset,
    Offset_Int,
    Offset_Float,
    Function,
    Member,
    Import,
    Type,
    Target_Type,
    Literal,
    Element,
    Elements,
    One_Type,
    Many_Types,
};

struct Description {
    const char* name;
    std::string_view effect;
    Shows shows;
};

// The same list generates `Opcode`, so rows and opcodes share their order and `description_of` can
// index without a search.
constexpr Description kDescriptions[] = {
#define X(name, effect, shows, ...) {"Murvo_Instr_" #name, effect, Shows::shows},
    MURVO_INSTRUCTIONS(X)
#undef X
};

const Description& description_of(Opcode opcode) {
    return kDescriptions[static_cast<size_t>(opcode)];
}

}  // namespace

const char* Murvo_Instr::name() const {
    return description_of(opcode).name;
}

std::string_view Murvo_Instr::effect() const {
    return description_of(opcode).effect;
}

std::string Murvo_Instr::params(size_t index) const {
    // A word with its upper 32 bits clear is read through `integer`; otherwise all its bits are
    // taken.
    const auto word = static_cast<long>(b.bits >> 32 ? b.bits : b.integer);
    // Jumps store a distance, the listing shows the place: at index 10 an `a` of -4 gives 6.
    const long target = static_cast<long>(index) + a;
    // In bytes: a pair counts two slots, void none.
    const int size = static_cast<int>(slots_of(kind) * kSlotSize), emit_addr = flag;
    // Deferred, because `b` points to a type for some opcodes and holds a plain number for others.
    const auto type = [&] { return record<Murvo_Type>().str(); };

    switch (description_of(opcode).shows) {
    case Shows::None: break;
    case Shows::Int: return itoa(word);
    case Shows::Float: return ftoa(b.real, 6);
    case Shows::Pair: return ftoa(record<Complex>().re, 6);
    case Shows::Count: return itoa(a);
    case Shows::Size: return itoa(size);
    case Shows::Target: return itoa(target);
    // `base` prints 1 for an absolute address and 0 for a variable in the frame.
    case Shows::Variable: return format("src=%ld, base=%d", word, a == kAbsolute);
    case Shows::Component: return format("is_mem=%d, emit_addr=%d", a, emit_addr);
    case Shows::Offset: return format("offset=%d", a);
    case Shows::Offset_Int: return format("offset=%d, value=%ld", a, word);
    case Shows::Offset_Float: return format("offset=%d, value=%f", a, b.real);
    case Shows::Function: return format("func=%ld", word);
    case Shows::Member: return format("offset=%d, size=%d, emit_addr=%d", a, size, emit_addr);
    case Shows::Import: return format("addr=%ld, size=%d, emit_addr=%d", word, size, emit_addr);
    case Shows::Type: return type();
    case Shows::Target_Type: return format("val=%ld, type=\"%s\"", target, type().c_str());
    case Shows::Literal: return format("%s[%d]", type().c_str(), a);
    case Shows::Element: return format("size=%d, emit_addr=%d", size, emit_addr);
    case Shows::Elements: return format("depth=%d, size=%d, emit_addr=%d", a, size, emit_addr);
    case Shows::One_Type: return "(" + type() + ")";
    case Shows::Many_Types: return "( many types )";
    }
    // Reached by `None`, the one case that breaks instead of returning.
    return "";
}

}  // namespace murvo
