// Compiled code: a file's top level, a function, a constructor, or the stand-in for a native function.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "base/ref.h"
#include "vm/murvo_instr.h"

namespace murvo {

/// Which cells of the operand stack hold references before each instruction, so that a shred which dies in
/// the middle of an expression can give them back.
struct Stack_Map {
    /// The operands of one activation of the code.
    struct State {
        uint32_t depth = 0;          ///< in slots
        uint32_t top_reference = 0;  ///< index into `references`; 0 for none
    };
    /// States that share their lower cells share these records.
    struct Reference {
        uint32_t slot = 0;
        uint32_t below = 0;
    };

    std::vector<State> before;
    std::vector<Reference> references{1};
};

/// The variables of a file's top level.
class File_Variables : public Murvo_VM_Object {
public:
    ~File_Variables() override { release_references(); }
    void release_references();

    std::vector<Slot> slots;
    std::vector<Slot*> references;
};

class Murvo_VM_Code : public Murvo_VM_Object {
public:
    template <class Shape>
    Shape native() const {
        return reinterpret_cast<Shape>(native_func);
    }

    /// Chooses how each instruction is dispatched. Call it once the instructions are final.
    void link();

    std::vector<Murvo_Instr> instr;

    // Sizes in slots. `this` counts as the last argument.
    uint32_t arg_slots = 0;
    uint32_t frame_slots = 0;    ///< arguments and locals
    uint32_t operand_slots = 0;  ///< the most that the code ever has on the operand stack
    uint32_t result_slots = 0;
    bool need_this = false;
    bool returns_reference = false;
    dl_any_fn native_func = nullptr;

    std::vector<uint32_t> reference_slots;  ///< where the frame holds references
    Stack_Map stack_map;
    /// For a top level: the variables whose objects go when its shred ends. Null if they must stay.
    File_Variables* file_variables = nullptr;

    std::string name;
    std::deque<Type_List> type_lists;  ///< operands too large for an instruction
};

Ref<Murvo_VM_Code> make_native_code(const Murvo_Func& func, dl_any_fn address);
Ref<Murvo_VM_Code> make_native_ctor(dl_ctor_fn address);
Ref<Murvo_VM_Code> make_native_dtor(dl_dtor_fn address);

}  // namespace murvo
