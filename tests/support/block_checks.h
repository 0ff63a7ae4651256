#pragma once
// Checks of one processing block that the bundle tests share: parameter
// intake read back through the saved state, refused blocks, and block shapes
// that must sound like a regular block. Each bundle gives its own table.

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/bundle_session.h"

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

// The shapes every bundle processes alike: a missing input channel 1 reads
// as silence, two inputs into one output run as mono from input 0, channels
// beyond the second are left alone.
std::vector<ShapeCase> sharedShapes();

// A block that claims samples but has no buses, or bus counts over null bus
// arrays, ends with success.
void expectBlocksWithoutBusesSucceed(host::PluginInstance& plugin);

struct SilenceRow {
    const char* name;
    int32_t channels;
    float left;   // every input sample of the channel
    float right;
    bool rightOutput;  // false: stereo output channel 1 is missing
    std::vector<host::ParamPoint> changes;
    uint64_t flags;
};

// One 128-frame block of each row on a fresh processor: the silence flags
// the output bus is left with.
void expectSilenceFlags(std::string_view bundle, const std::vector<SilenceRow>& rows);

// Normalised values for IDs 0, 1, ... as points at offset 0.
std::vector<host::ParamPoint> settingPoints(const std::vector<double>& values);

// `voice` rendered after `settings` on a fresh processor set up at `rate`
// with `voice.size()` channels, in blocks of 4096, 512, 64, 7 and 1 frames:
// every cut gives the same output, bit for bit, which is returned.
Channels expectSameInAnyBlockSize(std::string_view bundle, double rate, const Channels& voice,
                                  const std::vector<host::ParamPoint>& settings);

// A stereo voice with NaN every 997 frames and one huge and one infinite
// sample, after `settings`: the output is finite, within -8..8, and exactly
// what the same voice with those NaN at 0 gives.
void expectNaNEntersAsSilence(std::string_view bundle, const std::vector<host::ParamPoint>& settings);

// Test names for a (rate, channels) parameter: "48000_mono", "96000_stereo".
std::string rateAndLayoutName(const testing::TestParamInfo<std::tuple<double, int32_t>>& info);

}  // namespace zantrel::test
