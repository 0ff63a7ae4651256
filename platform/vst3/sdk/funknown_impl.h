#pragma once
// Reference counting and interface lookup shared by our plug-in objects.
// A new object starts at count 1: that reference belongs to its creator.

#include <atomic>
#include <utility>

#include "platform/vst3/abi/base.h"

namespace Steinberg {

class RefCount {
public:
    uint32 increment() { return count.fetch_add(1, std::memory_order_relaxed) + 1; }
    // Adds a reference only while one is still held: a count that reached 0
    // belongs to an object on its way to deletion, which must not come back.
    bool incrementIfHeld() {
        uint32 current = count.load(std::memory_order_relaxed);
        do {
            if (current == 0) return false;
        } while (!count.compare_exchange_weak(current, current + 1, std::memory_order_acquire,
                                              std::memory_order_relaxed));
        return true;
    }
    // The caller deletes the object when this returns 0.
    uint32 decrement() { return count.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    uint32 value() const { return count.load(std::memory_order_relaxed); }

private:
    std::atomic<uint32> count{1};
};

// Hands `self` out with one more reference when `iid` names `Interface`, at
// the address of its `Via` sub-object (a base such as FUnknown that several
// sub-objects share is answered through the one named).
template <typename Interface, typename Via = Interface, typename Object>
bool offerInterface(Object* self, const TUID iid, void** obj) {
    if (!iidEqual(iid, Interface::iid)) {
        return false;
    }
    Via* sub = static_cast<Via*>(self);
    sub->addRef();
    *obj = sub;
    return true;
}

// The end of a queryInterface that found nothing.
inline tresult noInterface(void** obj) {
    *obj = nullptr;
    return kNoInterface;
}

// Drops one reference and deletes the object with the last; returns the new count.
template <typename Object>
uint32 releaseObject(Object* self, RefCount& count) {
    const uint32 left = count.decrement();
    if (left == 0) delete self;
    return left;
}

// Owning interface pointer: holds one reference while it points somewhere.
template <typename T>
class IPtr {
public:
    IPtr() = default;
    IPtr(T* p) : ptr(p) {  // NOLINT: adopts by adding a reference, like the raw pointer it wraps
        if (ptr) ptr->addRef();
    }
    IPtr(const IPtr& other) : IPtr(other.ptr) {}
    IPtr(IPtr&& other) noexcept : ptr(std::exchange(other.ptr, nullptr)) {}
    ~IPtr() { reset(); }

    IPtr& operator=(IPtr other) noexcept {
        std::swap(ptr, other.ptr);
        return *this;
    }

    // Takes over a reference the caller already owns.
    static IPtr adopt(T* p) {
        IPtr result;
        result.ptr = p;
        return result;
    }

    void reset() {
        if (T* old = std::exchange(ptr, nullptr)) old->release();
    }

    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }

private:
    T* ptr = nullptr;
};

}  // namespace Steinberg
