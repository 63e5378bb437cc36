/*
 * Compares, joins, extends and assigns strings on the register stack. Operands are checked for
 * null before any is released, so a step that raises leaves the stack as it found it. The
 * overloads of text_of, with is_null and drop, let one template serve numbers and strings alike.
 * Changes made through a variable go by way of writable_string, which keeps literals as they were.
 */
#include "vm/instr/strings.h"

#include "base/util_string.h"
#include "frontend/murvo_operator.h"
#include "vm/factory.h"

namespace murvo::instr {
namespace {

constexpr unsigned kDecimals = 4;

template <class T>
constexpr bool kIsString = std::is_pointer_v<T>;

std::string text_of(int value) {
    return itoa(value);
}

std::string text_of(double value) {
    return ftoa(value, kDecimals);
}

const std::string& text_of(const Murvo_String* value) {
    return value->str;
}

// A number shares the slot with the object pointer, so the type has to be asked first: an int 0 is
// a valid operand, not a null.
template <class T>
bool is_null(const Slot* operand) {
    return kIsString<T> && !operand->object;
}

template <class T>
void drop(const Slot* operand) {
    if (kIsString<T>) release(operand->object);
}

// The size is checked before anything is appended, so `text` is unchanged when this throws.
void extend(std::string& text, const std::string& more) {
    if (text.size() + more.size() > kMaxAllocationBytes / 2) throw std::bad_alloc();
    text += more;
}

template <class Left, class Right>
constexpr const char* kSumContext = !kIsString<Left>             ? "int + string"
                                    : kIsString<Right>           ? "string + string"
                                    : std::is_same_v<Right, int> ? "string + int"
                                                                 : "string + float";

}  // namespace

// The variable must not be null. Its object may be replaced here, so a pointer loaded from it
// earlier can be out of date; the result is loaded afresh for that reason.
Murvo_String& writable_string(Slot& variable) {
    const auto* string = load<Murvo_String*>(&variable);
    if (string->is_literal) assign(variable, make_string(string->str).get());
    return *load<Murvo_String*>(&variable);
}

Flow compare_strings(Registers& r) {
    auto *a = load<Murvo_String*>(r.sp - 2), *b = load<Murvo_String*>(r.sp - 1);
    if (!a || !b) return raise_null(*r.shred, "during string op");
    // Only the sign matters: "abc" against "abd" is negative, so neq, lt and le hold.
    const int order = a->str.compare(b->str);
    bool holds;
    switch (r.ip->a) {
    case ae_op_eq: holds = order == 0; break;
    case ae_op_neq: holds = order != 0; break;
    case ae_op_lt: holds = order < 0; break;
    case ae_op_le: holds = order <= 0; break;
    case ae_op_gt: holds = order > 0; break;
    case ae_op_ge: holds = order >= 0; break;
    default: return raise(*r.shred, format("InvalidStringOpException: '%d'", r.ip->a).c_str());
    }
    a->release();
    b->release();
    r.sp -= 2;
    return push(r, holds);
}

template <class Left, class Right>
Flow concatenate(Registers& r) {
    Slot *left = r.sp - 2, *right = r.sp - 1;
    if (is_null<Left>(left) || is_null<Right>(right)) return raise_null(*r.shred, kSumContext<Left, Right>);
    Ref<Murvo_String> sum = make_string(text_of(load<Left>(left)));
    extend(sum->str, text_of(load<Right>(right)));
    // text_of gives a reference into a string operand, so the operands are released only after
    // both texts have been copied. If extend throws, they are still on the stack and `sum` frees
    // the new string.
    drop<Left>(left);
    drop<Right>(right);
    left->object = sum.leak();
    --r.sp;
    return Flow::Next;
}

template Flow concatenate<Murvo_String*, Murvo_String*>(Registers&);
template Flow concatenate<Murvo_String*, int>(Registers&);
template Flow concatenate<Murvo_String*, double>(Registers&);
template Flow concatenate<int, Murvo_String*>(Registers&);
template Flow concatenate<double, Murvo_String*>(Registers&);

template <class Value>
Flow append_text(Registers& r) {
    Slot *value = r.sp - 2, &variable = *r.sp[-1].address;
    if (!variable.object || is_null<Value>(value)) {
        return raise_null(*r.shred, std::is_same_v<Value, int> ? "" : "string + string");
    }
    // The variable and the stack both end up holding this string, so the stack needs a reference
    // of its own, which `target` keeps until leak hands it over.
    Ref<Murvo_String> target = &writable_string(variable);
    // The value may be the very string being extended; appending a std::string to itself is well
    // defined, so "ab" becomes "abab".
    extend(target->str, text_of(load<Value>(value)));
    drop<Value>(value);
    value->object = target.leak();
    --r.sp;
    return Flow::Next;
}

template Flow append_text<Murvo_String*>(Registers&);
template Flow append_text<int>(Registers&);
template Flow append_text<double>(Registers&);

Flow assign_string(Registers& r) {
    Slot &value = r.sp[-2], &variable = *r.sp[-1].address;
    if (const auto* source = load<Murvo_String*>(&value)) {
        if (!variable.object) {
            variable.object = instantiate_and_initialize_object(r.ip->record<Murvo_Type>(), r.shred).leak();
            if (!variable.object) throw std::bad_alloc();
        }
        Murvo_String& target = writable_string(variable);
        target.str = source->str;
        // The slot changes from the source to the variable's string. The text must be copied
        // before this, as the slot's reference may be the last one to the source.
        assign(value, &target);
    } else {
        assign(variable, nullptr);
    }
    --r.sp;
    return Flow::Next;
}

Flow object_to_string(Registers& r) {
    Slot& top = r.sp[-1];
    if (!top.object) return raise_null(*r.shred, "object to string");
    assign(top, make_string(describe(*top.object)).get());
    return Flow::Next;
}

}  // namespace murvo::instr
