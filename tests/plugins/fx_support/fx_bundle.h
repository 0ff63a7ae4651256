#pragma once
// The eleven effect bundles as a host meets them, and the ways of driving one
// that their tests share (the bundle-independent ones come from
// tests/support/bundle_session.h).

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/fx_kind.h"
#include "tests/support/bundle_session.h"

namespace zantrel::test {

struct FxBuild {
    const char* bundle;
    FxKind kind;
    const char* name;
    const char* subCategories;
    uint32_t processorWords[4];
    uint32_t controllerWords[4];
};

extern const std::array<FxBuild, 11> kFxBuilds;
const FxBuild& fxBuild(FxKind kind);
// The build with this bundle name; a test failure (and the first build) when
// there is none.
const FxBuild& fxBuild(std::string_view bundle);
void PrintTo(const FxBuild& build, std::ostream* os);
std::string fxBundlePath(const FxBuild& build);
// The bundle's shared library, for the tests that open it without our host.
std::string fxLibraryPath(const FxBuild& build);

using FxSession = BundleSession;
using FxState = SavedState;

// Created and connected, nothing set up.
FxSession createFx(const FxBuild& build);
// Created, main buses at `channels`, set up for 32-bit samples and started.
FxSession openFx(const FxBuild& build, double sampleRate, int32_t channels, int32_t maxBlock);
// Created with the buses it offers, set up for `maxBlock` frames at 48 kHz;
// processing is not started.
FxSession setUpFx(std::string_view bundle, int32_t maxBlock = 256);

// Saved state values, or 13 NaNs when the state cannot be read.
std::vector<double> stateValues(host::PluginInstance& plugin);
// A component state: version, then the 13 values as little-endian doubles.
Bytes fxState(const std::array<double, 13>& values, uint32_t version = 1);
std::array<double, 13> filled(double v);

}  // namespace zantrel::test
