/*
 * Runs one shred, from the stacks it takes to the references it gives back. `initialize` takes two
 * stacks, with pooled storage where there is some, `enter` lays the first frame, and `run` hands
 * control to the interpreter until the shred stops running or may not continue. Errors come
 * together in `raise`, which reports them and ends the shred. `shutdown` lets the units go,
 * unwinds both stacks and offers their storage to the pool.
 */
#include "vm/murvo_shred.h"

#include "base/murvo_errmsg.h"
#include "vm/factory.h"
#include "vm/murvo_vm.h"

namespace murvo {
namespace {

constexpr size_t kInitialStackSlots = 32;
constexpr size_t kMaxPooledStacks = 256;

}  // namespace

void Murvo_VM_Stack::initialize(size_t limit_bytes, Pool* pool) {
    limit_ = limit_bytes / sizeof(Slot);
    if (pool && !pool->empty()) {
        storage_ = std::move(pool->back());
        pool->pop_back();
    }
    // A pooled vector keeps its capacity and may keep old values, so the cells cannot be taken for
    // zero.
    storage_.resize(std::min(kInitialStackSlots, limit_));
}

void Murvo_VM_Stack::shutdown(Pool* pool) {
    std::vector<Slot> storage = std::move(storage_);
    if (pool && pool->size() < kMaxPooledStacks) pool->push_back(std::move(storage));
}

// Growing may move the storage, so `pointer` is rebuilt from its offset and other pointers into
// the stack go stale. With 30 slots used and 10 wanted, a stack of 32 grows to 80, or to its
// limit.
bool Murvo_VM_Stack::reserve(Slot*& pointer, size_t slots) {
    const size_t used = pointer - base(), needed = used + slots;
    if (needed > limit_) return false;
    if (needed > storage_.size()) storage_.resize(std::min(2 * needed, limit_));
    pointer = base() + used;
    return true;
}

Murvo_VM_Stack::Pool* Murvo_VM_Shred::pool() const {
    return vm_ref ? &vm_ref->stack_pool() : nullptr;
}

void Murvo_VM_Shred::initialize(Murvo_VM_Code& code, size_t mem_bytes, size_t reg_bytes) {
    initialize_object(*this, t_shred);
    mem.initialize(mem_bytes, pool());
    reg.initialize(reg_bytes, pool());
    registers = {.sp = reg.base(), .fp = mem.base(), .shred = this};
    name = code.name;
    code_orig = &code;
}

// `frame_slots` is the size of the caller's frame, which the link and the callee's frame follow.
bool Murvo_VM_Shred::reserve(const Murvo_VM_Code& callee, size_t frame_slots) {
    if (mem.reserve(registers.fp, frame_slots + Link::kSlots + callee.frame_slots) &&
        reg.reserve(registers.sp, callee.operand_slots)) {
        return true;
    }
    raise("Exception StackOverflow");
    return false;
}

void Murvo_VM_Shred::enter() {
    if (!reserve(*code_orig, 0)) return;
    registers.fp += Link::kSlots;
    // The null resume address is where `unwind` stops.
    Link::write(registers.fp, code_orig.get(), nullptr, 0);
    // Zeroed because `unwind` releases whatever the reference slots hold.
    std::fill_n(registers.fp, code_orig->frame_slots, Slot{});
    // Set last: while it is null, `pc` gives 0 and `unwind` finds no frame.
    registers.ip = code_orig->instr.data();
}

bool Murvo_VM_Shred::run() {
    is_running = !is_done;
    try {
        while (is_running && vm_ref->may_continue(*this)) interpret(*this);
    } catch (const std::bad_alloc&) {
        raise("OutOfMemory:");
    } catch (const std::exception& error) {
        raise(std::string("Exception (") + error.what() + ")");
    }
    if (anchor) anchor = nullptr;
    if (is_abort) {
        EM_log(LOG_SYSTEM, "aborting shred (id: %d)", xid);
        end();
    }
    return !is_done;
}

int Murvo_VM_Shred::pc() const {
    return registers.ip ? static_cast<int>(registers.ip - Link::code(registers.fp).instr.data()) : 0;
}

void Murvo_VM_Shred::raise(std::string_view exception, std::string_view detail) {
    print_err("[murvo](VM): %s in shred[id=%d:%s], PC=[%d]%s\n", std::string(exception).c_str(), xid,
              name.c_str(), pc(), std::string(detail).c_str());
    end();
}

bool Murvo_VM_Shred::add(Murvo_UGen& ugen) {
    if (ugen.shred) return false;
    ugen.m_index_in_shred = ugen_map.size();
    ugen_map.push_back(&ugen);
    ugen.shred = this;
    return true;
}

bool Murvo_VM_Shred::remove(Murvo_UGen& ugen) {
    if (ugen.shred != this) return false;
    // The last unit fills the gap, so removal needs no search but order is lost: A, B, C without A
    // is C, B.
    ugen_map.back()->m_index_in_shred = ugen.m_index_in_shred;
    ugen_map[ugen.m_index_in_shred] = ugen_map.back();
    ugen_map.pop_back();
    ugen.shred = nullptr;
    return true;
}

void Murvo_VM_Shred::shutdown() {
    // `code_orig` is cleared at the end, so a second call, such as the one from `finalize`, does
    // nothing.
    if (!code_orig) return;
    release_ugens(std::array{this});
    unwind();
    if (code_orig->file_variables) code_orig->file_variables->release_references();
    mem.shutdown(pool());
    reg.shutdown(pool());
    registers = {};
    code_orig = nullptr;
}

void Murvo_VM_Shred::finalize() {
    shutdown();
    Murvo_Object::finalize();
}

void Murvo_VM_Shred::release_ugens(std::span<Murvo_VM_Shred* const> shreds) {
    // Counted references keep the units alive until `disconnect` has seen them all, even if an
    // orphan callback lets go of some.
    std::vector<Ref<Murvo_UGen>> units;
    for (Murvo_VM_Shred* shred : shreds) {
        units.insert(units.end(), shred->ugen_map.begin(), shred->ugen_map.end());
        shred->ugen_map.clear();
    }
    for (const Ref<Murvo_UGen>& unit : units) {
        unit->shred = nullptr;
        if (const dl_orphan_fn orphan = unit->type_ref->ugen_info->orphan) orphan(unit.get());
    }
    Murvo_UGen::disconnect(units);
}

/// Goes down both stacks, call by call, and releases every reference on them.
void Murvo_VM_Shred::unwind() {
    Slot *operands = registers.sp, *frame = registers.fp;
    uint32_t awaited = 0;  // a caller's map already shows the result of the call that has not returned
    for (const Murvo_Instr* ip = registers.ip; ip; ip = Link::resume(frame), frame = Link::caller(frame)) {
        const Murvo_VM_Code& code = Link::code(frame);
        const Stack_Map& map = code.stack_map;
        const Stack_Map::State state = map.before[ip - code.instr.data()];
        // A recorded depth of 3 with 1 slot still owed by the callee leaves 2 real operands, and a
        // record for slot 2 is skipped below.
        const uint32_t depth = state.depth - awaited;
        operands -= depth;
        for (uint32_t i = state.top_reference; i != 0; i = map.references[i].below) {
            if (map.references[i].slot < depth) murvo::release(operands[map.references[i].slot].object);
        }
        for (const uint32_t slot : code.reference_slots) murvo::release(frame[slot].object);
        awaited = code.result_slots;
    }
}

}  // namespace murvo
