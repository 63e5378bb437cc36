// Listings, and the instructions that the emitter has no use for.
#include "compiler/murvo_emit.h"
#include "vm/factory.h"
#include "vm/machine.h"

namespace murvo::test {
namespace {

using enum Opcode;
using testing::ElementsAre;
using testing::IsSupersetOf;

Murvo_Instr number(int value) {
    // The cast to uint32_t makes -1 fill only the low 32 bits; converted directly, it would be
    // sign-extended.
    return {.opcode = Reg_Push_Imm, .b = {.bits = static_cast<uint32_t>(value)}};
}

Murvo_Instr number(double value) {
    return {.opcode = Reg_Push_Imm2, .b = {.real = value}};
}

Murvo_Instr pair(const Complex& value) {
    // Only the address is kept, so the value must outlive the instruction; a temporary would leave
    // it dangling.
    return {.opcode = Reg_Push_Imm4, .b = {.record = &value}};
}

Murvo_Instr local(Opcode opcode, uint64_t offset) {
    return {.opcode = opcode, .a = Murvo_Instr::kInFrame, .b = {.bits = offset}};
}

TEST(Instructions, ComputeWhatTheirNamesSay) {
    Machine machine;
    const Complex a{6, 2}, b{3, 1};
    Slot native{.real = 2.5};
    machine.compile("public class Holder { static int first; static float second_; }");
    Murvo_Type* holder = machine.compiler.env->global()->lookup_type("Holder", Climb::Outward);
    // class_data is indexed by slot, while the instruction that reads this float gives its offset
    // in bytes, 8.
    holder->info->class_data[1].real = 1.5;

    const struct {
        // The Reverse instructions find the right operand pushed first: 3 then 10 gives 10 - 3 =
        // 7, 10 / 3 = 3 and 10 << 3 = 80. The right shift fills with zeros, so -1 shifted by 28 is
        // 15; a signed shift would give -1. The polar case divides the first parts and subtracts
        // the second: 6 / 3 = 2 and 2 - 1 = 1.
        std::vector<Murvo_Instr> code;
        const Murvo_Type* type;
        const char* printed;
    } cases[] = {
        {{number(3), number(10), {Minus_int_Reverse}}, &t_int, "7"},
        {{number(3), number(10), {Divide_int_Reverse}}, &t_int, "3"},
        {{number(3), number(10), {Mod_int_Reverse}}, &t_int, "1"},
        {{number(3), number(10), {Binary_Shift_Left_Reverse}}, &t_int, "80"},
        {{number(28), number(-1), {Binary_Shift_Right_Reverse}}, &t_int, "15"},
        {{number(2), number(4), {And}}, &t_int, "1"},
        {{number(0), number(0), {Or}}, &t_int, "0"},
        {{number(4.0), number(10.0), {Minus_double_Reverse}}, &t_float, "6.000000"},
        {{number(4.0), number(10.0), {Divide_double_Reverse}}, &t_float, "2.500000"},
        {{number(4.0), number(10.0), {Mod_double_Reverse}}, &t_float, "2.000000"},
        {{pair(b), pair(a), {Minus_complex_Reverse}}, &t_complex, "#(3.0000,1.0000)"},
        {{pair(b), pair(a), {Divide_complex_Reverse}}, &t_complex, "#(2.0000,0.0000)"},
        {{pair(b), pair(a), {Divide_polar_Reverse}}, &t_complex, "#(2.0000,1.0000)"},
        {{number(5), {Reg_Dup_Last}, {Nop}, {Array_Prepend}, {Times_int}}, &t_int, "25"},
        {{number(7), number(8), {Reg_Pop_Mem}, local(Reg_Push_Mem, 8)}, &t_int, "7"},
        {{{.opcode = Mem_Set_Imm2, .a = 8, .b = {.real = 0.5}}, local(Reg_Push_Mem2, 8)},
         &t_float,
         "0.500000"},
        {{{.opcode = Mem_Push_Imm, .b = {4}},
          {Mem_Push_Imm2},
          {Mem_Push_Imm},
          {.opcode = Mem_Pop_Word3, .a = 2},
          {Mem_Pop_Word},
          local(Reg_Push_Mem, 0)},
         &t_int,
         "4"},
        {{{Reg_Push_Start}}, &t_float, "0.000000"},
        {{{.opcode = Dot_Static_Import_Data, .kind = Kind::Float, .b = {.address = &native}}},
         &t_float,
         "2.500000"},
        {{{.opcode = Reg_Push_Imm, .b = {.record = holder}},
          {.opcode = Dot_Static_Data, .kind = Kind::Float, .a = 8}},
         &t_float,
         "1.500000"},
    };

    Murvo_VM_Shred& shred = machine.spork(";");
    const Registers start = shred.registers;
    for (const auto& c : cases) {
        for (const Murvo_Instr& instr : c.code) instr.execute(shred);
        // Measured before the value is printed: the code must leave exactly one result of the
        // expected type on the stack, so leftovers are caught even when the top value is right.
        EXPECT_EQ(shred.registers.sp - start.sp, slots_of(c.type->kind())) << c.code.back().name();
        Murvo_Instr{.opcode = Hack, .b = {.record = c.type}}.execute(shred);
        EXPECT_THAT(machine.lines(), ElementsAre(c.printed + (" :(" + c.type->name + ")")))
            << c.code.back().name();
        // The registers go back, but not the memory they point to, so a case cannot count on a
        // zeroed frame.
        shred.registers = start;
    }

    const Ref<Murvo_String> text = make_string("counted");
    // The slot gets a count of its own, making two; the release, given frame offset 0, drops that
    // one and leaves the count held by text.
    start.fp->object = retain(text.get());
    for (const Murvo_Instr& instr : {number(0), {Murvo_Release_Object}}) instr.execute(shred);
    EXPECT_EQ(text->ref_count(), 1u);
    shred.registers = start;
}

TEST(Instructions, AreListedWithTheirOperands) {
    Machine machine;
    // Set before compiling, since the listing is printed in the course of it.
    machine.compiler.emitter->dump = true;
    machine.compile("fun int f(int a) { while (a) 0.5; Object o[2]; return a; }");
    // The loop runs from 0 to the Goto at 5, so its exit branch aims at 6. The EOC at 0 belongs to
    // the code outside f. Lines not named here may be printed as well.
    EXPECT_THAT(machine.lines(),
                IsSupersetOf({
                    "[test.mz]: dumping f@0@( ... ):",
                    "[test.mz]: [0] Murvo_Instr_Reg_Push_Mem( src=0, base=0 )",
                    "[test.mz]: [2] Murvo_Instr_Branch_Eq_int( 6 )",
                    "[test.mz]: [3] Murvo_Instr_Reg_Push_Imm2( 0.500000 )",
                    "[test.mz]: [5] Murvo_Instr_Goto( 0 )",
                    "[test.mz]: [8] Murvo_Instr_Pre_Ctor_Array_Top( val=10, type=\"Object\" )",
                    "[test.mz]: [0] Murvo_Instr_EOC(  )",
                }));
}

TEST(Emitter, RefusesWhatTheMachineHasNoInstructionFor) {
    Machine machine;
    // These scripts are turned down by the emitter itself, as the (emit) in the message shows, not
    // by an earlier stage.
    const std::pair<const char*, const char*> cases[] = {
        {"float f; f++;", "unhandled type 'float' for post '++' operator"},
        {"float f; --f;", "unhandled type 'float' for pre '--' operator"},
        {"#(1, 2) == #(1, 2);", "unhandled op 'complex' == 'complex'"},
        {"float f; samp *=> f;", "unhandled op 'dur' *=> 'float'"},
        {"FileIO f; do {} until (f);", "unhandled type 'FileIO' in do/until conditional"},
        {"int i; \"a\" +=> i;", "unhandled op 'string' +=> 'int'"},
        {"public class A { fun void f() { int a[]; a < a; } }", "unhandled op 'int[]' < 'int[]'"},
    };
    for (const auto& [text, message] : cases) {
        EXPECT_FALSE(machine.compiler.go("a", text));
        EXPECT_THAT(machine.lines(),
                    ElementsAre(std::string("[a]:line(1): (emit): internal error: ") + message));
    }
    // The last refused script declared A as well; nothing of it may remain that would stop this
    // one from compiling.
    EXPECT_TRUE(machine.compiler.go("a", "public class A {}"));
}

}  // namespace
}  // namespace murvo::test
