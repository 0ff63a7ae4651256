#pragma once
// Checks of one processing block that the bundle tests share: parameter
// intake read back through the saved state, refused blocks, and block shapes
// that must sound like a regular block. Each bundle gives its own table.

#include <functional>
#include <ostream>
#include <string_view>
#include <vector>

#include "tests/plugins/fx_support/fx_bundle.h"

namespace zantrel::test {

// A 256-frame stereo block at 48 kHz: a 440 Hz and a 660 Hz sine in, both
// outputs filled with 9 so that what the processor leaves shows.
struct BlockBuffers {
    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> outL = std::vector<float>(256, 9.0f);
    std::vector<float> outR = std::vector<float>(256, 9.0f);

    BlockBuffers();
    RawBlock stereo();
};

struct IntakeCase {
    const char* name;
    std::vector<host::ParamPoint> points;
    int32_t numSamples;
    Steinberg::Vst::ParamID id;  // the slot that changes, if any
    double expected;             // below 0: nothing changes
};
void PrintTo(const IntakeCase& c, std::ostream* os);

// One stereo block with the case's points: the next saved state holds the
// fresh processor's values with the expected change only. A block without
// samples leaves the outputs, the silence flags and the meters alone.
void expectIntake(std::string_view bundle, const IntakeCase& c);

struct RefusedCase {
    const char* name;
    std::function<void(RawBlock&)> spoil;
};
void PrintTo(const RefusedCase& c, std::ostream* os);

// The spoiled block is refused: nothing written, no flags, no meters, and
// the signal state does not move on (the next block sounds like a fresh
// processor's first), but its parameter change stays.
void expectRefusedBlock(std::string_view bundle, const RefusedCase& c, const host::ParamPoint& change);

struct ShapeCase {
    const char* name;
    std::function<void(BlockBuffers&, RawBlock&)> shape;
    int32_t referenceChannels;
    std::function<void(BlockBuffers&, RawBlock&)> reference;
};
void PrintTo(const ShapeCase& c, std::ostream* os);

// The shaped block on a stereo processor sounds, flags and meters like the
// regular block made by `reference` on a fresh processor with
// `referenceChannels` on its buses; both take `changes`.
void expectShapeLikeReference(std::string_view bundle, const ShapeCase& c,
                              const std::vector<host::ParamPoint>& changes);

}  // namespace zantrel::test
