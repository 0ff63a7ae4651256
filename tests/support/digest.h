#pragma once
// Exact fingerprints for tests that pin a long output to the bits it had when
// it was checked: a 64-bit FNV-1a digest, and one of the maths library itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zantrel::test {

class Digest {
public:
    void add(const void* data, size_t bytes);
    void add(const std::vector<float>& samples) { add(samples.data(), samples.size() * sizeof(float)); }
    template <typename T>
    void addValue(const T& value) {
        add(&value, sizeof value);
    }
    uint64_t value() const { return state_; }
    // 16 lower-case hexadecimal digits.
    std::string hex() const;

private:
    uint64_t state_ = 14695981039346656037ull;
};

// Digest of exp, exp2, log, log2, log10, pow, sin, cos and tanh over a fixed
// sweep of arguments. glibc picks among variants of these by processor (with
// or without fused multiply-add) that round a few results differently, so a
// stored output digest holds only on machines where this one agrees too.
std::string mathLibraryDigest();

}  // namespace zantrel::test
