// Sequences of instructions that the run loop performs with one dispatch.
//
// A fused form is nothing but its members' steps in a row, which the compiler then merges. The instructions
// themselves stay in the code with their operands, so a jump may land in the middle of a sequence and an
// exception names the right position. Instructions that share a step (see `same_step`) are listed once.
#pragma once

// clang-format off
#define MURVO_THEN_STORE Reg_Push_Mem_Addr, Assign_Primitive, Reg_Pop_Word

#define MURVO_FUSE_OPERANDS(F, op) \
    F(Reg_Push_Imm, op) \
    F(Reg_Push_Mem, op) \
    F(Reg_Push_Mem, Reg_Push_Imm, op) \
    F(Reg_Push_Mem, Reg_Push_Mem, op)

#define MURVO_FUSE_ARITHMETIC(F, op) \
    MURVO_FUSE_OPERANDS(F, op) \
    F(op, MURVO_THEN_STORE) \
    F(Reg_Push_Imm, op, MURVO_THEN_STORE) \
    F(Reg_Push_Mem_Addr, op##_Assign, Reg_Pop_Word)

#define MURVO_FUSE_FLOAT_TEST(F, op) \
    F(op, Reg_Push_Imm, Branch_Eq_int) \
    F(Reg_Push_Imm, op, Reg_Push_Imm, Branch_Eq_int) \
    F(Reg_Push_Mem, op, Reg_Push_Imm, Branch_Eq_int)

#define MURVO_FUSE_STEPPING(F, op) \
    F(Reg_Push_Mem_Addr, op, Reg_Pop_Word) \
    F(Reg_Push_Mem_Addr, op, Reg_Pop_Word, Goto)

#define MURVO_FUSE_ELEMENT(F, op) \
    F(Reg_Push_Mem_Object, Reg_Push_Imm, op) \
    F(Reg_Push_Mem_Object, Reg_Push_Mem, op) \
    F(Reg_Push_Mem_Object, Reg_Push_Mem, Reg_Push_Imm, Add_int, op) \
    F(Reg_Push_Mem_Object, Reg_Push_Mem, Reg_Push_Imm, Minus_int, op)

#define MURVO_FUSIONS(F) \
    MURVO_FUSE_ARITHMETIC(F, Add_int) \
    MURVO_FUSE_ARITHMETIC(F, Minus_int) \
    MURVO_FUSE_ARITHMETIC(F, Times_int) \
    MURVO_FUSE_ARITHMETIC(F, Divide_int) \
    MURVO_FUSE_ARITHMETIC(F, Mod_int) \
    MURVO_FUSE_ARITHMETIC(F, Binary_And) \
    MURVO_FUSE_ARITHMETIC(F, Add_double) \
    MURVO_FUSE_ARITHMETIC(F, Minus_double) \
    MURVO_FUSE_ARITHMETIC(F, Times_double) \
    MURVO_FUSE_ARITHMETIC(F, Divide_double) \
    F(Reg_Push_Imm, Binary_Shift_Left) \
    F(Reg_Push_Imm, Binary_Shift_Right) \
    F(Reg_Push_Mem, Cast_int2double) \
    /* Stores */ \
    F(MURVO_THEN_STORE) \
    F(Reg_Push_Imm, MURVO_THEN_STORE) \
    F(Reg_Push_Mem, MURVO_THEN_STORE) \
    F(Alloc_Word, Assign_Primitive, Reg_Pop_Word) \
    F(Assign_Primitive, Reg_Pop_Word) \
    F(Alloc_Member_Word, Reg_Pop_Word) \
    F(Reg_Push_Mem_Addr, Assign_Object, Reg_Pop_Object) \
    /* Conditions and loops */ \
    MURVO_FUSE_OPERANDS(F, Branch_Lt_int) \
    MURVO_FUSE_OPERANDS(F, Branch_Gt_int) \
    MURVO_FUSE_OPERANDS(F, Branch_Le_int) \
    MURVO_FUSE_OPERANDS(F, Branch_Ge_int) \
    MURVO_FUSE_OPERANDS(F, Branch_Eq_int) \
    MURVO_FUSE_OPERANDS(F, Branch_Neq_int) \
    MURVO_FUSE_FLOAT_TEST(F, Lt_double) \
    MURVO_FUSE_FLOAT_TEST(F, Gt_double) \
    MURVO_FUSE_FLOAT_TEST(F, Le_double) \
    MURVO_FUSE_FLOAT_TEST(F, Ge_double) \
    MURVO_FUSE_STEPPING(F, PostInc_int) \
    MURVO_FUSE_STEPPING(F, PostDec_int) \
    MURVO_FUSE_STEPPING(F, PreInc_int) \
    F(Reg_Push_Mem, Reg_Push_Imm, Branch_Eq_int, Dec_int_Addr) \
    F(Reg_Pop_Word, Goto) \
    /* Elements and members */ \
    MURVO_FUSE_ELEMENT(F, Array_Access) \
    MURVO_FUSE_ELEMENT(F, Array_Access2) \
    F(Reg_Push_Mem_Object, Reg_Push_Mem, Array_Access_Object) \
    F(Reg_Push_Mem_Object, Reg_Push_Mem, Array_Addr, Assign_Primitive, Reg_Pop_Word) \
    F(Reg_Push_Mem_Object, Reg_Push_Mem, Array_Addr2, Assign_Primitive, Reg_Pop_Word) \
    F(Reg_Push_Mem_Object, Dot_Member_Data) \
    F(Reg_Push_Mem_Object, Dot_Member_Addr, Assign_Primitive, Reg_Pop_Word) \
    /* Calls */ \
    F(Dot_Static_Func, Func_To_Code, Func_Call) \
    F(Dot_Static_Func, Func_To_Code, Func_Call_Static) \
    F(Dot_Member_Func, Func_To_Code, Func_Call_Member) \
    F(Reg_Push_Mem_Object, Dot_Member_Func, Func_To_Code, Func_Call_Member) \
    F(Reg_Push_Mem, Func_Return) \
    F(Add_int, Func_Return) \
    F(Add_double, Func_Return) \
    /* Time */ \
    F(Reg_Push_Now, Add_double, Time_Advance)
// clang-format on
