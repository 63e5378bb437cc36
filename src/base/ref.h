// Reference counting. Each place that holds a reference owns one count.
//
// Counts are not atomic: an object belongs to one thread at a time. Language objects stay on the audio
// thread, and compiled code is not counted by the compiler once it has been handed to the machine.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace murvo {

class Murvo_VM_Object;

/// Frees objects one after the other, so that a long chain of them does not recurse.
struct Murvo_VM_Alloc {
    static void add_object(const Murvo_VM_Object* object);
    static void free_object(Murvo_VM_Object* object);
};

/// The root of everything that is counted. A new object has no references.
class Murvo_VM_Object {
public:
    Murvo_VM_Object() = default;
    Murvo_VM_Object(const Murvo_VM_Object&) = delete;
    Murvo_VM_Object& operator=(const Murvo_VM_Object&) = delete;
    virtual ~Murvo_VM_Object() = default;

    void add_ref() { ++m_ref_count; }
    void release() {
        if (--m_ref_count == 0) [[unlikely]] {
            Murvo_VM_Alloc::free_object(this);
        }
    }
    /// Gives a reference back without freeing, for a result that its receiver is about to count.
    void disown() { --m_ref_count; }
    uint32_t ref_count() const { return m_ref_count; }

    /// Marks an object that the engine must never lose: a console stream, `dac`.
    void lock() { m_locked = true; }
    bool locked() const { return m_locked; }
    static void lock_all();
    static void unlock_all();

protected:
    /// Runs just before the destructor, while the whole object is still there.
    virtual void finalize() {}

private:
    friend Murvo_VM_Alloc;

    uint32_t m_ref_count = 0;
    bool m_locked = false;
    Murvo_VM_Object* m_next_to_free = nullptr;
};

/// A counted reference. Where it is only held, copied or dropped, `T` may be incomplete.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : Ref(object, Share{}) {}
    Ref(const Ref& other) : Ref(other.object_, Share{}) {}
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class Derived>
    requires(!std::same_as<Derived, T> && std::derived_from<Derived, T>) Ref(const Ref<Derived>& other)
        : Ref(other.get()) {}
    ~Ref() {
        if (object_) object_->release();
    }

    Ref& operator=(Ref other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    /// Takes over a count that the caller owns.
    static Ref adopt(T* object) {
        Ref ref;
        ref.object_ = object;
        return ref;
    }
    /// Hands the count over to the caller.
    [[nodiscard]] T* leak() { return static_cast<T*>(std::exchange(object_, nullptr)); }

    T* get() const { return static_cast<T*>(object_); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return object_ != nullptr; }

private:
    struct Share {};
    Ref(Murvo_VM_Object* object, Share) : object_(object) {
        if (object_) object_->add_ref();
    }

    Murvo_VM_Object* object_ = nullptr;
};

template <class T, class... Args>
Ref<T> make_ref(Args&&... args) {
    return new T(std::forward<Args>(args)...);
}

}  // namespace murvo
