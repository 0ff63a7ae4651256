#include "tests/support/digest.h"

#include <cmath>
#include <cstdio>

namespace zantrel::test {

void Digest::add(const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) {
        state_ ^= p[i];
        state_ *= 1099511628211ull;
    }
}

std::string Digest::hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(state_));
    return text;
}

std::string mathLibraryDigest() {
    // The variants differ in a few results per thousand, so a few ten
    // thousand arguments over the ranges the core uses tell them apart.
    Digest d;
    constexpr int kSteps = 20000;
    for (int i = 0; i < kSteps; ++i) {
        const double u = (i + 0.5) / kSteps;  // 0..1
        const double values[] = {
            std::exp(-40.0 * u),
            std::exp2(8.0 * u - 4.0),
            std::log(1e-9 + 8.0 * u),
            std::log2(1e-3 + 1e3 * u),
            std::log10(1e-9 + 8.0 * u),
            std::pow(10.0, 2.0 * u - 1.0),
            std::pow(1.0 + 99.0 * u, 0.37 + u),
            std::sin(9.42477796076938 * u),
            std::cos(9.42477796076938 * u),
            std::tanh(20.0 * u - 10.0),
        };
        d.add(values, sizeof values);
    }
    return d.hex();
}

}  // namespace zantrel::test
