// A shred: one thread of script code, with its two stacks.
#pragma once

#include <map>
#include <span>
#include <string_view>

#include "vm/murvo_code.h"
#include "vm/murvo_oo.h"

namespace murvo {

class Murvo_Event;
class Murvo_VM;

inline constexpr size_t kMemoryStackBytes = 131072;
inline constexpr size_t kOperandStackBytes = 32768;

/// A stack starts small and grows at calls, up to its limit, so that thousands of shreds stay cheap.
class Murvo_VM_Stack {
public:
    /// Storage that dead shreds have left for new ones.
    using Pool = std::vector<std::vector<Slot>>;

    void initialize(size_t limit_bytes, Pool* pool);
    void shutdown(Pool* pool);
    /// Makes room for `slots` above `pointer`, which moves with the storage. False beyond the limit.
    bool reserve(Slot*& pointer, size_t slots);

    Slot* base() { return storage_.data(); }
    size_t room_above(const Slot* pointer) const { return storage_.data() + storage_.size() - pointer; }

private:
    std::vector<Slot> storage_;
    size_t limit_ = 0;
};

/// What a call leaves on the memory stack, directly below the callee's frame.
struct Link {
    static constexpr int kSlots = 3;

    static void write(Slot* frame, const Murvo_VM_Code* code, const Murvo_Instr* resume, size_t distance) {
        frame[-1].record = code;
        frame[-2].record = resume;
        frame[-3].bits = distance;
    }
    static const Murvo_VM_Code& code(const Slot* frame) {
        return *static_cast<const Murvo_VM_Code*>(frame[-1].record);
    }
    /// Null in a shred's first frame.
    static const Murvo_Instr* resume(const Slot* frame) {
        return static_cast<const Murvo_Instr*>(frame[-2].record);
    }
    /// Found by distance, since the stack may move.
    static Slot* caller(Slot* frame) { return frame - frame[-3].bits; }
};

/// Where a shred stands. The run loop works on a copy, which the compiler keeps in registers.
struct Registers {
    const Murvo_Instr* ip = nullptr;  ///< the instruction being executed, or the next one
    Slot* sp = nullptr;               ///< first free slot of the operand stack
    Slot* fp = nullptr;               ///< the current frame on the memory stack
    Murvo_VM_Shred* shred = nullptr;
};

class Murvo_VM_Shred final : public Murvo_Object {
public:
    /// Prepares the shred to run `code` from its start.
    void initialize(Murvo_VM_Code& code, size_t mem_bytes = kMemoryStackBytes,
                    size_t reg_bytes = kOperandStackBytes);
    /// Silences the shred's unit generators and releases all that its stacks hold.
    void shutdown();
    /// The silencing alone. Done for many shreds at once, it goes through the sources of `dac` only once.
    static void release_ugens(std::span<Murvo_VM_Shred* const> shreds);

    /// Executes instructions until the shred gives control back or the machine stops. False when it is done.
    bool run();

    /// Makes room to call `callee` from a frame of `frame_slots`. Beyond the limit, raises StackOverflow.
    bool reserve(const Murvo_VM_Code& callee, size_t frame_slots);
    /// Sets up the first frame; the machine does so when it sporks the shred.
    void enter();

    /// Ends the shred with the line "[murvo](VM): <exception> in shred[id=…], PC=[…]<detail>".
    void raise(std::string_view exception, std::string_view detail = "");
    /// Ends the shred after the current instruction.
    void end() {
        is_running = false;
        is_done = true;
    }
    int pc() const;

    /// Records a unit generator as this shred's own. False when it has an owner already.
    bool add(Murvo_UGen& ugen);
    bool remove(Murvo_UGen& ugen);

    Registers registers;
    double now = 0;  ///< the time at which the shred was last due, which may lie between two samples
    double wake_time = 0;
    uint64_t arrival = 0;  ///< the serial number of its entry in the schedule; 0 when it has none
    Murvo_VM* vm_ref = nullptr;
    uint32_t xid = 0;  ///< 0 before the shred is sporked and after it is freed
    bool is_running = false;
    bool is_done = false;
    bool is_abort = false;
    bool is_dumped = false;

    /// An object whose last reference was used to take the address of one of its cells. It is kept here
    /// until the store is over.
    Ref<Murvo_Object> anchor;

    Murvo_VM_Stack mem;  ///< call frames
    Murvo_VM_Stack reg;  ///< operands

    Murvo_Event* event = nullptr;    ///< what the shred is blocked on
    Murvo_VM_Shred* prev = nullptr;  ///< neighbours in that event's queue
    Murvo_VM_Shred* next = nullptr;

    Ref<Murvo_VM_Code> code_orig;
    Murvo_VM_Shred* parent = nullptr;
    std::map<uint32_t, Murvo_VM_Shred*> children;
    std::vector<Murvo_UGen*> ugen_map;
    double start = 0;
    std::string name;
    std::vector<std::string> args;

private:
    void finalize() override;
    Murvo_VM_Stack::Pool* pool() const;
    void unwind();
};

}  // namespace murvo
