#pragma once
// Reads a fuzzer's bytes as the values a target needs; past the end every
// read gives zeros, so any input is a complete program.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zantrel::fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    size_t remaining() const { return pos_ < size_ ? size_ - pos_ : 0; }

    template <typename T>
    T take() {
        T value{};
        const size_t n = remaining() < sizeof(T) ? remaining() : sizeof(T);
        if (n > 0) std::memcpy(&value, data_ + pos_, n);
        pos_ += sizeof(T);
        return value;
    }
    uint8_t byte() { return take<uint8_t>(); }
    // 0..limit-1; limit must be above 0.
    uint32_t below(uint32_t limit) { return take<uint16_t>() % limit; }
    // Up to `maxBytes` bytes, as many as the next byte says.
    std::vector<uint8_t> bytes(size_t maxBytes) {
        const size_t wanted = byte() % (maxBytes + 1);
        const size_t n = wanted < remaining() ? wanted : remaining();
        std::vector<uint8_t> out(data_ + pos_, data_ + pos_ + n);
        pos_ += n;
        return out;
    }
    // Everything not read yet.
    std::vector<uint8_t> rest() {
        std::vector<uint8_t> out(data_ + (pos_ < size_ ? pos_ : size_), data_ + size_);
        pos_ = size_;
        return out;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace zantrel::fuzz
