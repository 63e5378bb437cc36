// The one list of the machine's instructions. The opcodes, the names, the listings, the emitter's model of
// the operand stack, `execute` and the run loop are all generated from it.
//
// X(name, stack effect, operands shown in a listing, step)
//
// The effect lists the slots taken and left, deepest first: w is a number or an address, o a counted
// reference, k a value of the instruction's `kind`, and * as many slots as the emitter says.
// The steps are in the other files of this folder.
#pragma once

// clang-format off
#define MURVO_INSTRUCTIONS(X) \
    /* Integers */ \
    X(Add_int,                     "ww>w",    None,         binary<int, Add>) \
    X(Minus_int,                   "ww>w",    None,         binary<int, Minus>) \
    X(Times_int,                   "ww>w",    None,         binary<int, Times>) \
    X(Divide_int,                  "ww>w",    None,         binary<int, Divide>) \
    X(Mod_int,                     "ww>w",    None,         binary<int, Mod>) \
    X(Minus_int_Reverse,           "ww>w",    None,         reversed<int, Minus>) \
    X(Divide_int_Reverse,          "ww>w",    None,         reversed<int, Divide>) \
    X(Mod_int_Reverse,             "ww>w",    None,         reversed<int, Mod>) \
    X(Add_int_Assign,              "ww>w",    None,         assigning<int, Add>) \
    X(Minus_int_Assign,            "ww>w",    None,         assigning<int, Minus>) \
    X(Times_int_Assign,            "ww>w",    None,         assigning<int, Times>) \
    X(Divide_int_Assign,           "ww>w",    None,         assigning<int, Divide>) \
    X(Mod_int_Assign,              "ww>w",    None,         assigning<int, Mod>) \
    X(PreInc_int,                  "w>w",     None,         increment<+1, false>) \
    X(PostInc_int,                 "w>w",     None,         increment<+1, true>) \
    X(PreDec_int,                  "w>w",     None,         increment<-1, false>) \
    X(PostDec_int,                 "w>w",     None,         increment<-1, true>) \
    X(Negate_int,                  "w>w",     None,         unary<int, Negate>) \
    X(Complement_int,              "w>w",     None,         unary<int, std::bit_not<>>) \
    X(Not_int,                     "w>w",     None,         unary<int, std::logical_not<>>) \
    X(Binary_And,                  "ww>w",    None,         binary<int, std::bit_and<>>) \
    X(Binary_Or,                   "ww>w",    None,         binary<int, std::bit_or<>>) \
    X(Binary_Xor,                  "ww>w",    None,         binary<int, std::bit_xor<>>) \
    X(Binary_Shift_Left,           "ww>w",    None,         binary<int, Shift_Left>) \
    X(Binary_Shift_Right,          "ww>w",    None,         binary<int, Shift_Right>) \
    X(Binary_Shift_Left_Reverse,   "ww>w",    None,         reversed<int, Shift_Left>) \
    X(Binary_Shift_Right_Reverse,  "ww>w",    None,         reversed<int, Shift_Right>) \
    X(Binary_And_Assign,           "ww>w",    None,         assigning<int, std::bit_and<>>) \
    X(Binary_Or_Assign,            "ww>w",    None,         assigning<int, std::bit_or<>>) \
    X(Binary_Xor_Assign,           "ww>w",    None,         assigning<int, std::bit_xor<>>) \
    X(Binary_Shift_Left_Assign,    "ww>w",    None,         assigning<int, Shift_Left>) \
    X(Binary_Shift_Right_Assign,   "ww>w",    None,         assigning<int, Shift_Right_Signed>) \
    X(Lt_int,                      "ww>w",    None,         binary<int, std::less<>>) \
    X(Gt_int,                      "ww>w",    None,         binary<int, std::greater<>>) \
    X(Le_int,                      "ww>w",    None,         binary<int, std::less_equal<>>) \
    X(Ge_int,                      "ww>w",    None,         binary<int, std::greater_equal<>>) \
    X(Eq_int,                      "ww>w",    None,         binary<int, std::equal_to<>>) \
    X(Neq_int,                     "ww>w",    None,         binary<int, std::not_equal_to<>>) \
    X(And,                         "ww>w",    None,         binary<int, std::logical_and<>>) \
    X(Or,                          "ww>w",    None,         binary<int, std::logical_or<>>) \
    /* Floats, durations and times */ \
    X(Add_double,                  "ww>w",    None,         binary<double, Add>) \
    X(Minus_double,                "ww>w",    None,         binary<double, Minus>) \
    X(Times_double,                "ww>w",    None,         binary<double, Times>) \
    X(Divide_double,               "ww>w",    None,         binary<double, Divide>) \
    X(Mod_double,                  "ww>w",    None,         binary<double, Mod>) \
    X(Minus_double_Reverse,        "ww>w",    None,         reversed<double, Minus>) \
    X(Divide_double_Reverse,       "ww>w",    None,         reversed<double, Divide>) \
    X(Mod_double_Reverse,          "ww>w",    None,         reversed<double, Mod>) \
    X(Add_double_Assign,           "ww>w",    None,         assigning<double, Add>) \
    X(Minus_double_Assign,         "ww>w",    None,         assigning<double, Minus>) \
    X(Times_double_Assign,         "ww>w",    None,         assigning<double, Times>) \
    X(Divide_double_Assign,        "ww>w",    None,         assigning<double, Divide>) \
    X(Mod_double_Assign,           "ww>w",    None,         assigning<double, Mod>) \
    X(Negate_double,               "w>w",     None,         unary<double, Negate>) \
    X(Lt_double,                   "ww>w",    None,         binary<double, std::less<>>) \
    X(Gt_double,                   "ww>w",    None,         binary<double, std::greater<>>) \
    X(Le_double,                   "ww>w",    None,         binary<double, std::less_equal<>>) \
    X(Ge_double,                   "ww>w",    None,         binary<double, std::greater_equal<>>) \
    X(Eq_double,                   "ww>w",    None,         binary<double, std::equal_to<>>) \
    X(Neq_double,                  "ww>w",    None,         binary<double, std::not_equal_to<>>) \
    /* Complex and polar values, and numeric casts */ \
    X(Add_complex,                 "wwww>ww", None,         binary<Complex, Add>) \
    X(Minus_complex,               "wwww>ww", None,         binary<Complex, Minus>) \
    X(Times_complex,               "wwww>ww", None,         binary<Complex, Times>) \
    X(Divide_complex,              "wwww>ww", None,         binary<Complex, Divide>) \
    X(Minus_complex_Reverse,       "wwww>ww", None,         reversed<Complex, Minus>) \
    X(Divide_complex_Reverse,      "wwww>ww", None,         reversed<Complex, Divide>) \
    X(Add_complex_Assign,          "www>ww",  None,         assigning<Complex, Add>) \
    X(Minus_complex_Assign,        "www>ww",  None,         assigning<Complex, Minus>) \
    X(Times_complex_Assign,        "www>ww",  None,         assigning<Complex, Times>) \
    X(Divide_complex_Assign,       "www>ww",  None,         assigning<Complex, Divide>) \
    X(Add_polar,                   "wwww>ww", None,         binary<Polar, Add>) \
    X(Minus_polar,                 "wwww>ww", None,         binary<Polar, Minus>) \
    X(Times_polar,                 "wwww>ww", None,         binary<Polar, Times>) \
    X(Divide_polar,                "wwww>ww", None,         binary<Polar, Divide>) \
    X(Minus_polar_Reverse,         "wwww>ww", None,         reversed<Polar, Minus>) \
    X(Divide_polar_Reverse,        "wwww>ww", None,         reversed<Polar, Divide>) \
    X(Add_polar_Assign,            "www>ww",  None,         assigning<Polar, Add>) \
    X(Minus_polar_Assign,          "www>ww",  None,         assigning<Polar, Minus>) \
    X(Times_polar_Assign,          "www>ww",  None,         assigning<Polar, Times>) \
    X(Divide_polar_Assign,         "www>ww",  None,         assigning<Polar, Divide>) \
    X(Cast_double2int,             "w>w",     None,         unary<double, Convert<int>>) \
    X(Cast_int2double,             "w>w",     None,         unary<int, Convert<double>>) \
    X(Cast_int2complex,            "w>ww",    None,         unary<int, Convert<Complex>>) \
    X(Cast_int2polar,              "w>ww",    None,         unary<int, Convert<Polar>>) \
    X(Cast_double2complex,         "w>ww",    None,         unary<double, Convert<Complex>>) \
    X(Cast_double2polar,           "w>ww",    None,         unary<double, Convert<Polar>>) \
    X(Cast_complex2polar,          "ww>ww",   None,         unary<Complex, Convert<Polar>>) \
    X(Cast_polar2complex,          "ww>ww",   None,         unary<Polar, Convert<Complex>>) \
    X(Dot_Cmp_First,               "*>w",     Component,    component<0>) \
    X(Dot_Cmp_Second,              "*>w",     Component,    component<1>) \
    /* Constants, variables and the stacks */ \
    X(Reg_Push_Imm,                ">w",      Int,          push_immediate) \
    X(Reg_Push_Imm2,               ">w",      Float,        push_immediate) \
    X(Reg_Push_Imm4,               ">ww",     Pair,         push_immediate_pair) \
    X(Reg_Push_Object,             ">o",      Int,          push_constant_object) \
    X(Reg_Push_Mem,                ">w",      Variable,     push_variable<Slot>) \
    X(Reg_Push_Mem2,               ">w",      Variable,     push_variable<Slot>) \
    X(Reg_Push_Mem4,               ">ww",     Variable,     push_variable<Complex>) \
    X(Reg_Push_Mem_Object,         ">o",      Variable,     push_variable<Murvo_Object*>) \
    X(Reg_Push_Mem_Addr,           ">w",      Variable,     push_variable_address) \
    X(Reg_Push_This,               ">o",      None,         push_variable<Murvo_Object*>) \
    X(Reg_Push_Deref,              ">w",      Int,          push_variable<Slot>) \
    X(Reg_Push_Maybe,              ">w",      Int,          push_maybe) \
    X(Reg_Dup_Last,                "w>ww",    None,         duplicate) \
    X(Reg_Dup_Last2,               "w>ww",    None,         duplicate) \
    X(Reg_Pop_Word,                "w>",      None,         pop_word) \
    X(Reg_Pop_Word2,               "w>",      None,         pop_word) \
    X(Reg_Pop_Word3,               "*>",      Count,        pop_words) \
    X(Reg_Pop_Object,              "o>",      None,         pop_object) \
    X(Reg_Pop_Mem,                 "ww>",     Int,          pop_into_frame) \
    X(Mem_Set_Imm,                 ">",       Offset_Int,   set_in_frame) \
    X(Mem_Set_Imm2,                ">",       Offset_Float, set_in_frame) \
    X(Mem_Push_Imm,                ">",       Int,          push_on_memory) \
    X(Mem_Push_Imm2,               ">",       Float,        push_on_memory) \
    X(Mem_Pop_Word,                ">",       None,         pop_memory_word) \
    X(Mem_Pop_Word2,               ">",       None,         pop_memory_word) \
    X(Mem_Pop_Word3,               ">",       Count,        pop_memory_words) \
    X(Alloc_Word,                  ">w",      Int,          declare_variable<Slot>) \
    X(Alloc_Word2,                 ">w",      Int,          declare_variable<Slot>) \
    X(Alloc_Word4,                 ">w",      Int,          declare_variable<Complex>) \
    X(Alloc_Object,                ">w",      Int,          declare_variable<Murvo_Object*>) \
    X(Alloc_Member_Word,           ">w",      Count,        declare_member<Slot>) \
    X(Alloc_Member_Word2,          ">w",      Count,        declare_member<Slot>) \
    X(Alloc_Member_Word4,          ">w",      Count,        declare_member<Complex>) \
    X(Alloc_Member_Object,         ">w",      Count,        declare_member<Murvo_Object*>) \
    X(Assign_Primitive,            "ww>w",    None,         assign_value<Slot>) \
    X(Assign_Primitive2,           "ww>w",    None,         assign_value<Slot>) \
    X(Assign_Primitive4,           "www>ww",  None,         assign_value<Complex>) \
    X(Assign_Object,               "ow>o",    None,         assign_value<Murvo_Object*>) \
    /* Control flow */ \
    X(Branch_Lt_int,               "ww>",     Target,       branch<int, std::less<>>) \
    X(Branch_Gt_int,               "ww>",     Target,       branch<int, std::greater<>>) \
    X(Branch_Le_int,               "ww>",     Target,       branch<int, std::less_equal<>>) \
    X(Branch_Ge_int,               "ww>",     Target,       branch<int, std::greater_equal<>>) \
    X(Branch_Eq_int,               "ww>",     Target,       branch<int, std::equal_to<>>) \
    X(Branch_Neq_int,              "ww>",     Target,       branch<int, std::not_equal_to<>>) \
    X(Branch_Lt_double,            "ww>",     Target,       branch<double, std::less<>>) \
    X(Branch_Gt_double,            "ww>",     Target,       branch<double, std::greater<>>) \
    X(Branch_Le_double,            "ww>",     Target,       branch<double, std::less_equal<>>) \
    X(Branch_Ge_double,            "ww>",     Target,       branch<double, std::greater_equal<>>) \
    X(Branch_Eq_double,            "ww>",     Target,       branch<double, std::equal_to<>>) \
    X(Branch_Neq_double,           "ww>",     Target,       branch<double, std::not_equal_to<>>) \
    X(Goto,                        ">",       Target,       jump) \
    X(Nop,                         ">",       None,         do_nothing) \
    X(EOC,                         ">",       None,         end_of_code) \
    X(Init_Loop_Counter,           "w>",      Int,          start_counter) \
    X(Dec_int_Addr,                ">",       Int,          count_down) \
    /* Calls */ \
    X(Dot_Member_Func,             "o>ow",    Offset,       find_method) \
    X(Dot_Static_Func,             ">w",      Function,     push_immediate) \
    X(Func_To_Code,                "w>w",     None,         function_to_code) \
    X(Func_Call,                   "*w>k",    None,         call_script) \
    X(Func_Call_Member,            "*ow>k",   Size,         call_member) \
    X(Func_Call_Static,            "*w>k",    Size,         call_static) \
    X(Func_Return,                 "*>",      None,         return_to_caller) \
    X(Pre_Constructor,             "o>o",     None,         call_constructor) \
    X(Spork,                       "*w>o",    Count,        outlined<spork>) \
    /* Objects and their members */ \
    X(Instantiate_Object,          ">o",      Type,         outlined<instantiate>) \
    X(Cast_object,                 "o>o",     Type,         outlined<downcast>) \
    X(Eq_object,                   "oo>w",    None,         compare_references<true>) \
    X(Neq_object,                  "oo>w",    None,         compare_references<false>) \
    X(Murvo_Release_Object,        "w>",      None,         release_local) \
    X(Dot_Member_Data,             "o>w",     Member,       read_member<Slot>) \
    X(Dot_Member_Data4,            "o>ww",    Member,       read_member<Complex>) \
    X(Dot_Member_Object,           "o>o",     Member,       read_member<Murvo_Object*>) \
    X(Dot_Member_Addr,             "o>w",     Member,       address_member) \
    X(Dot_Static_Data,             "w>k",     Member,       outlined<access_static>) \
    X(Dot_Static_Import_Data,      ">k",      Import,       outlined<access_native_static>) \
    /* Arrays */ \
    X(Array_Alloc,                 "*>oo",    Type,         outlined<allocate_array>) \
    X(Pre_Ctor_Array_Top,          "o>oo",    Target_Type,  outlined<begin_element>) \
    X(Pre_Ctor_Array_Bottom,       "oo>o",    Target,       outlined<end_element>) \
    X(Pre_Ctor_Array_Post,         "o>",      None,         pop_object) \
    X(Array_Init,                  "*>o",     Literal,      outlined<make_array_literal>) \
    X(Array_Access,                "ow>w",    Element,      read_element<Murvo_Array4, Slot>) \
    X(Array_Access2,               "ow>w",    Element,      read_element<Murvo_Array8, double>) \
    X(Array_Access4,               "ow>ww",   Element,      read_element<Murvo_Array16, Complex>) \
    X(Array_Access_Object,         "ow>o",    Element,      read_element<Murvo_Array4, Murvo_Object*>) \
    X(Array_Addr,                  "ow>w",    Element,      address_element<Murvo_Array4>) \
    X(Array_Addr2,                 "ow>w",    Element,      address_element<Murvo_Array8>) \
    X(Array_Addr4,                 "ow>w",    Element,      address_element<Murvo_Array16>) \
    X(Array_Map_Access,            "oo>k",    Element,      outlined<access_by_key>) \
    X(Array_Access_Multi,          "o*>k",    Elements,     outlined<access_nested>) \
    X(Array_Append,                "ok>o",    Size,         outlined<append_element>) \
    X(Array_Prepend,               ">",       Size,         do_nothing) \
    /* Strings */ \
    X(Op_string,                   "oo>w",    Count,        outlined<compare_strings>) \
    X(Add_string,                  "oo>o",    None,         outlined<concatenate<Murvo_String*, Murvo_String*>>) \
    X(Add_string_int,              "ow>o",    None,         outlined<concatenate<Murvo_String*, int>>) \
    X(Add_string_float,            "ow>o",    None,         outlined<concatenate<Murvo_String*, double>>) \
    X(Add_int_string,              "wo>o",    None,         outlined<concatenate<int, Murvo_String*>>) \
    X(Add_float_string,            "wo>o",    None,         outlined<concatenate<double, Murvo_String*>>) \
    X(Add_string_Assign,           "ow>o",    None,         outlined<append_text<Murvo_String*>>) \
    X(Add_int_string_Assign,       "ww>o",    None,         outlined<append_text<int>>) \
    X(Add_float_string_Assign,     "ww>o",    None,         outlined<append_text<double>>) \
    X(Assign_String,               "ow>o",    None,         outlined<assign_string>) \
    X(Cast_object2string,          "o>o",     None,         outlined<object_to_string>) \
    /* Time, events and unit generators */ \
    X(Reg_Push_Now,                ">w",      None,         push_time<&Murvo_VM_Shred::now>) \
    X(Reg_Push_Start,              ">w",      None,         push_time<&Murvo_VM_Shred::start>) \
    X(Reg_Push_Me,                 ">o",      None,         push_me) \
    X(Time_Advance,                "w>w",     None,         advance_time) \
    X(Event_Wait,                  "o>",      None,         outlined<wait_on_event>) \
    X(UGen_Link,                   "oo>o",    None,         outlined<link_ugens>) \
    X(UGen_UnLink,                 "oo>o",    None,         outlined<unlink_ugens>) \
    X(UGen_PMsg,                   "oo>o",    None,         outlined<keep_destination>) \
    X(ADC,                         ">o",      None,         push_special<&Murvo_VM::m_adc>) \
    X(DAC,                         ">o",      None,         push_special<&Murvo_VM::m_dac>) \
    X(Bunghole,                    ">o",      None,         push_special<&Murvo_VM::m_bunghole>) \
    /* Streams and the debug print */ \
    X(Mzout,                       ">o",      None,         push_special<&Murvo_VM::m_mzout>) \
    X(Mzerr,                       ">o",      None,         push_special<&Murvo_VM::m_mzerr>) \
    X(IO_in_int,                   "ow>o",    None,         outlined<read_stream<int>>) \
    X(IO_in_float,                 "ow>o",    None,         outlined<read_stream<double>>) \
    X(IO_in_string,                "ow>o",    None,         outlined<read_stream<Murvo_String*>>) \
    X(IO_out_int,                  "ow>o",    None,         outlined<write_stream<int>>) \
    X(IO_out_float,                "ow>o",    None,         outlined<write_stream<double>>) \
    X(IO_out_string,               "oo>o",    None,         outlined<write_stream<Murvo_String*>>) \
    X(Branch_Eq_int_IO_good,       "ow>",     Target,       outlined<branch_on_stream<true>>) \
    X(Branch_Neq_int_IO_good,      "ow>",     Target,       outlined<branch_on_stream<false>>) \
    X(Hack,                        ">",       One_Type,     outlined<print_value>) \
    X(Gack,                        ">",       Many_Types,   outlined<print_values>)
// clang-format on
