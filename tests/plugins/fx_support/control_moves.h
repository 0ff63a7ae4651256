#pragma once
// Seeded moves of an effect's controls between blocks, the same on every
// machine and library: which control, to what normalised value (a fifth of
// them at each end of the range).

#include <cstdint>

namespace zantrel::test {

class ControlMoves {
public:
    // Marsaglia's xorshift.
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    bool chance(uint32_t oneIn) { return next() % oneIn == 0; }
    double value() {
        const uint32_t pick = next() % 5;
        if (pick == 0) return 0.0;
        if (pick == 1) return 1.0;
        return next() / 4294967296.0;
    }

private:
    uint32_t state_ = 2463534242u;
};

}  // namespace zantrel::test
