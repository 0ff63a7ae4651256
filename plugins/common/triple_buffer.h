#pragma once
// A wait-free single-producer / single-consumer mailbox holding the latest
// value. The producer fills its own slot and swaps it with the shared middle
// slot; the consumer swaps its slot with the middle one only when something
// new arrived. Neither side ever waits for the other, and a value is only
// read after the release/acquire swap that handed it over, so no read tears.

#include <atomic>
#include <cstdint>

namespace zantrel {

template <typename T>
class TripleBuffer {
public:
    TripleBuffer() = default;
    explicit TripleBuffer(const T& initial) : slots_{initial, initial, initial} {}

    // Producer side.
    T& writeSlot() { return slots_[writeIndex_]; }
    void publish() { writeIndex_ = middle_.exchange(writeIndex_ | kFresh, std::memory_order_acq_rel) & kIndexMask; }

    // Consumer side: true when a newer value was taken into readSlot().
    bool fetch() {
        if ((middle_.load(std::memory_order_relaxed) & kFresh) == 0) return false;
        readIndex_ = middle_.exchange(readIndex_, std::memory_order_acq_rel) & kIndexMask;
        return true;
    }
    const T& readSlot() const { return slots_[readIndex_]; }

private:
    static constexpr uint32_t kIndexMask = 3;
    static constexpr uint32_t kFresh = 4;

    T slots_[3]{};
    uint32_t writeIndex_ = 0;  // producer's own
    uint32_t readIndex_ = 2;   // consumer's own
    std::atomic<uint32_t> middle_{1};
};

}  // namespace zantrel
