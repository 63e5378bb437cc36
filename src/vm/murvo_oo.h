// The language's plain objects, strings and arrays.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/ref.h"
#include "vm/slot.h"

namespace murvo {

struct Murvo_Func;
struct Murvo_Type;

/// What one request of a script may take. Beyond it the request fails as if memory had run out.
inline constexpr size_t kMaxAllocationBytes = size_t{512} << 20;

/// The base of everything that a script can refer to. The factory gives it its class.
class Murvo_Object : public Murvo_VM_Object {
public:
    /// The member variable at a byte offset.
    Slot& member(size_t offset) { return data[offset / sizeof(Slot)]; }
    /// The name of the object's type, with "[]" for each array dimension; "[VOID]" when it has none.
    virtual std::string type_name() const;

    Murvo_Func* const* vtable = nullptr;  ///< the class's method table
    const Murvo_Type* type_ref = nullptr;
    std::unique_ptr<Slot[]> data;  ///< member variables, zero at first
    void* state = nullptr;         ///< what a native class keeps for this object

protected:
    void finalize() override;
};

// Counting for references that lie in slots and may be null.

inline Murvo_Object* retain(Murvo_Object* object) {
    if (object) object->add_ref();
    return object;
}

inline void release(Murvo_Object* object) {
    if (object) object->release();
}

/// Stores a reference. The old one is released last, since that may free the slot's own container.
inline void assign(Slot& slot, Murvo_Object* object) {
    release(std::exchange(slot.object, retain(object)));
}

class Murvo_String : public Murvo_Object {
public:
    std::string str;
    /// A literal is shared by every pass through its code, so a store into it goes to a copy.
    bool is_literal = false;
};

/// An array has two independent sides: a sequence, and a map from texts to values.
class Murvo_Array : public Murvo_Object {
public:
    virtual int size() const = 0;
    virtual int capacity() const = 0;
    /// Returns the new size. Throws `std::bad_alloc` beyond the allocation limit.
    virtual int set_size(int size) = 0;
    int set_capacity(int size) {
        set_size(size);
        return capacity();
    }
    virtual int data_type_size() const = 0;
    virtual bool pop_back() = 0;
    /// Zeroes the sequence and keeps its size.
    virtual void clear() = 0;
    virtual bool find(const std::string& key) const = 0;
    virtual bool erase(const std::string& key) = 0;

    std::string type_name() const override;

    /// An array's type is its elements' type, taken with every dimension subscripted, and its number of
    /// dimensions; the rows of an array of two dimensions are arrays of one. `type_ref` is the array class,
    /// which gives every array its methods.
    const Murvo_Type* element_type = nullptr;
    uint32_t depth = 1;
};

template <class Element>
class Murvo_ArrayOf final : public Murvo_Array {
    static constexpr bool kMayHoldObjects = std::is_same_v<Element, Slot>;

public:
    using value_type = Element;

    explicit Murvo_ArrayOf(int size = 0, bool is_obj = false) : m_is_obj(is_obj) { set_size(size); }
    ~Murvo_ArrayOf() override {
        if (!m_is_obj) return;
        clear();
        for (auto& entry : m_map) replace(entry.second, {});
    }

    int size() const override { return static_cast<int>(m_vector.size()); }
    int capacity() const override { return static_cast<int>(m_vector.capacity()); }
    int data_type_size() const override { return sizeof(Element); }

    int set_size(int size) override {
        check_room(size);
        zero(size, this->size());
        m_vector.resize(size);
        return size;
    }

    /// Null when the index is out of range.
    Element* addr(int index) {
        return static_cast<uint32_t>(index) < m_vector.size() ? &m_vector[index] : nullptr;
    }

    bool get(int index, Element& out) {
        const Element* element = addr(index);
        if (element) out = *element;
        return element;
    }

    bool set(int index, Element value) {
        Element* element = addr(index);
        if (element) replace(*element, value);
        return element;
    }

    bool back(Element& out) { return get(size() - 1, out); }

    void push_back(Element value) {
        check_room(m_vector.size() + 1);
        replace(m_vector.emplace_back(), value);
    }

    bool pop_back() override {
        if (m_vector.empty()) return false;
        set_size(size() - 1);
        return true;
    }

    void zero(int start, int end) {
        for (int i = start; i < end; ++i) replace(m_vector[i], {});
    }

    void clear() override { zero(0, size()); }

    bool find(const std::string& key) const override { return m_map.contains(key); }

    bool erase(const std::string& key) override {
        auto entry = m_map.extract(key);
        if (entry) replace(entry.mapped(), {});
        return !entry.empty();
    }

    /// Creates the entry when it is absent.
    Element* addr(const std::string& key) { return &m_map[key]; }

    /// Zero for an absent key.
    Element get(const std::string& key) const {
        const auto entry = m_map.find(key);
        return entry == m_map.end() ? Element{} : entry->second;
    }

    /// Storing zero removes the key.
    void set(const std::string& key, Element value) {
        if (is_zero(value)) {
            erase(key);
        } else {
            replace(m_map[key], value);
        }
    }

    std::vector<Element> m_vector;
    std::map<std::string, Element> m_map;
    const bool m_is_obj;  ///< the elements are references, and counted

private:
    static void check_room(size_t size) {
        if (size > kMaxAllocationBytes / sizeof(Element)) throw std::bad_alloc();
    }

    static bool is_zero(Element value) {
        if constexpr (kMayHoldObjects) {
            return value.bits == 0;
        } else {
            return value == Element{};
        }
    }

    void replace(Element& element, Element value) {
        if constexpr (kMayHoldObjects) {
            if (m_is_obj) return assign(element, value.object);
        }
        element = value;
    }
};

using Murvo_Array4 = Murvo_ArrayOf<Slot>;      ///< int or reference elements
using Murvo_Array8 = Murvo_ArrayOf<double>;    ///< float, dur or time elements
using Murvo_Array16 = Murvo_ArrayOf<Complex>;  ///< complex or polar elements

}  // namespace murvo
