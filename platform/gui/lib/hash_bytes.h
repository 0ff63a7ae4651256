#pragma once
// 64-bit FNV-1a over bytes: fingerprints of pictures and of the values an
// editor draws from. Start from kHashSeed and fold in bytes.

#include <cstddef>
#include <cstdint>

namespace VSTGUI {

inline constexpr uint64_t kHashSeed = 14695981039346656037ull;

inline uint64_t hashBytes(uint64_t hash, const void* bytes, size_t count) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
    return hash;
}

}  // namespace VSTGUI
