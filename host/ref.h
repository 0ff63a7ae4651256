#pragma once
// Reference counting for the host's own interface objects, an owning
// pointer for interfaces we hold, and a query that treats any refusal as
// "not offered" (some plug-ins answer kResultFalse instead of kNoInterface).

#include <atomic>
#include <utility>

#include "platform/vst3/abi/base.h"

namespace zantrel::host {

using namespace Steinberg;

// Holds one reference; releases it when it goes.
template <typename T>
class Ref {
public:
    Ref() = default;
    // Takes over a reference the caller already owns.
    static Ref adopt(T* p) {
        Ref r;
        r.p_ = p;
        return r;
    }
    // Adds a reference of its own.
    static Ref share(T* p) {
        if (p != nullptr) p->addRef();
        return adopt(p);
    }
    Ref(const Ref& o) : p_(o.p_) {
        if (p_ != nullptr) p_->addRef();
    }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~Ref() { reset(); }

    void reset() {
        if (T* p = std::exchange(p_, nullptr)) p->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// Asks an object for an interface; anything but success with a pointer
// counts as a refusal.
template <typename I>
Ref<I> queryAs(FUnknown* object) {
    if (object == nullptr) return {};
    void* out = nullptr;
    if (object->queryInterface(I::iid.bytes, &out) != kResultOk || out == nullptr) return {};
    return Ref<I>::adopt(static_cast<I*>(out));
}

// Base of every host-side object: one interface, FUnknown semantics, a new
// object starts with one reference that belongs to its creator.
template <typename I>
class RefCounted : public I {
public:
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    tresult queryInterface(const TUID iid, void** obj) override {
        if (obj == nullptr) return kInvalidArgument;
        if (iidEqual(iid, FUnknown::iid) || iidEqual(iid, I::iid)) {
            addRef();
            *obj = static_cast<I*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return refs_.fetch_add(1) + 1; }
    uint32 release() override {
        const uint32 left = refs_.fetch_sub(1) - 1;
        if (left == 0) delete this;
        return left;
    }
    uint32 refCount() const { return refs_.load(); }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;

private:
    std::atomic<uint32> refs_{1};
};

// Creates a host object owned by the returned pointer.
template <typename T, typename... Args>
Ref<T> make(Args&&... args) {
    return Ref<T>::adopt(new T(std::forward<Args>(args)...));
}

}  // namespace zantrel::host
