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
    // The caller deletes the object when this returns 0.
    uint32 decrement() { return count.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    uint32 value() const { return count.load(std::memory_order_relaxed); }

private:
    std::atomic<uint32> count{1};
};

// Hands `self` out as `Interface` (the matching sub-object address) with one
// more reference when `iid` names that interface.
template <typename Interface, typename Object>
bool offerInterface(Object* self, const TUID iid, void** obj) {
    if (!iidEqual(iid, Interface::iid)) {
        return false;
    }
    Interface* sub = static_cast<Interface*>(self);
    sub->addRef();
    *obj = sub;
    return true;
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
