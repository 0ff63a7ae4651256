/*
 * Holds the table of the eleven effect builds, with lookups by kind or bundle name and thin
 * wrappers that hand a build's bundle name to the bundle-independent helpers of bundle_session.h
 * for paths and sessions. The state helpers either read a saved state's 13 values or build a
 * component stream from a version and 13 doubles, so tests can compare and feed states without
 * spelling out bytes.
 */
#include "tests/plugins/fx_support/fx_bundle.h"

#include <limits>

#include <gtest/gtest.h>

namespace zantrel::test {


// Each row gives the bundle name, kind, display name and subcategories, then the processor's and
// the controller's four words; parameterised suites run the builds in this order.
const std::array<FxBuild, 11> kFxBuilds = {{
    {"ZantrelHarmony", FxKind::harmony, "Zantrel Harmony", "Fx|Pitch Shift",
     {0xA979B20A, 0x5CCE4B4F, 0x8B80F827, 0x995FB36A}, {0x9F8DAB1E, 0x42AC4161, 0xB918DC65, 0xBA1B530D}},
    {"ZantrelVocalEQ", FxKind::equalizer, "Zantrel Vocal EQ", "Fx|EQ",
     {0x52371F35, 0x865C46F5, 0x90EB160F, 0x70C34976}, {0x15970E66, 0xDD734480, 0xB3317E81, 0x66C22BF2}},
    {"ZantrelAutoKey", FxKind::autoKey, "Zantrel AutoKey", "Fx|Analyzer",
     {0x331D1813, 0xD4E6424B, 0xA7FFBAC4, 0x7001178B}, {0x63D88265, 0x6D2943E0, 0x9BCDED24, 0xC79B8E06}},
    {"ZantrelVocoder", FxKind::vocoder, "Zantrel Vocoder", "Fx|Modulation",
     {0x637C9365, 0xA4E0452D, 0x904ADFF2, 0x5EE0B5EA}, {0x5A7FABE2, 0xF279435C, 0x80888972, 0x0FB4D9B4}},
    {"ZantrelVocalCompressor", FxKind::compressor, "Zantrel Vocal Compressor", "Fx|Dynamics",
     {0x28003AF6, 0xEB6E4349, 0xBF8CCE98, 0x03E23EE9}, {0x58EF83E0, 0x9D224128, 0x997F0009, 0xEB4B1CA2}},
    {"ZantrelDeEsser", FxKind::deEsser, "Zantrel De-Esser", "Fx|Dynamics",
     {0xAF99EC12, 0xEA79406D, 0xAD98052F, 0xDDE7713D}, {0x669D10E4, 0x8A0A4FC9, 0x919809BC, 0x9AD3C44F}},
    {"ZantrelRadioVoice", FxKind::radioVoice, "Zantrel Radio Voice", "Fx|Filter",
     {0x4B7B84BC, 0x971A4FC7, 0x84781BEE, 0xC2A05630}, {0x29CFF61F, 0x58CB4A23, 0x89333377, 0x78B2B142}},
    {"ZantrelAutoWah", FxKind::autoWah, "Zantrel Auto Wah", "Fx|Filter",
     {0xE2C19B5F, 0x68BC4D94, 0x87BC9311, 0x3ED5B452}, {0x1E39EAAC, 0x429A4071, 0x97E2FA83, 0x7E42D64C}},
    {"ZantrelVocalReverb", FxKind::reverb, "Zantrel Vocal Reverb", "Fx|Reverb",
     {0xFBA96843, 0xD20A46FD, 0xAB0AA1D1, 0xC18B3306}, {0xE178E3E9, 0x52884900, 0x8AD2E024, 0x6C9508FA}},
    {"ZantrelRobotVox", FxKind::robotVox, "Zantrel Robot Vox", "Fx|Modulation",
     {0x29399DFF, 0xCDDD4E8E, 0xA40D649D, 0xED205901}, {0x0829D171, 0x15854B68, 0x95FE30C1, 0x83A32250}},
    {"ZantrelPulseTremolo", FxKind::tremolo, "Zantrel Pulse Tremolo", "Fx|Modulation",
     {0x8DFEF524, 0x2493489E, 0x83CC5D36, 0xE899BEE0}, {0x1CF3150C, 0xD3EB495B, 0x9A14A019, 0x7A866A05}},
}};

// A linear search whose first match wins; a kind with no row returns the first build without any
// test failure.
const FxBuild& fxBuild(FxKind kind) {
    for (const FxBuild& b : kFxBuilds) {
        if (b.kind == kind) return b;
    }
    return kFxBuilds[0];
}

// The match is exact and case-sensitive; ADD_FAILURE is non-fatal, so the test goes on with the
// first build.
const FxBuild& fxBuild(std::string_view bundle) {
    for (const FxBuild& b : kFxBuilds) {
        if (bundle == b.bundle) return b;
    }
    ADD_FAILURE() << "no effect build " << bundle;
    return kFxBuilds[0];
}

// GoogleTest calls this to print a parameter, so failure messages show the bundle name rather than
// the struct's bytes.
void PrintTo(const FxBuild& build, std::ostream* os) { *os << build.bundle; }

std::string fxBundlePath(const FxBuild& build) { return builtBundlePath(build.bundle); }

std::string fxLibraryPath(const FxBuild& build) { return builtLibraryPath(build.bundle); }

FxSession createFx(const FxBuild& build) { return createSession(build.bundle); }

FxSession openFx(const FxBuild& build, double sampleRate, int32_t channels, int32_t maxBlock) {
    return openSession(build.bundle, sampleRate, channels, maxBlock);
}

// Going through the lookup makes an unknown name fail the test, and the session gets the table's
// string instead of the caller's view.
FxSession setUpFx(std::string_view bundle, int32_t maxBlock) { return setUpSession(fxBuild(bundle).bundle, maxBlock); }

std::vector<double> stateValues(host::PluginInstance& plugin) {
    const auto state = savedState(plugin);
    // An unreadable state or one without exactly 13 values becomes 13 quiet NaNs, which compare
    // unequal to every expected value, so such a state can never pass as matching.
    if (!state || state->values.size() != 13) return std::vector<double>(13, std::numeric_limits<double>::quiet_NaN());
    return state->values;
}

Bytes fxState(const std::array<double, 13>& values, uint32_t version) {
    // The array is copied into a vector because stateStream takes one; the version defaults to 1,
    // the version a fresh processor saves.
    return stateStream(version, std::vector<double>(values.begin(), values.end()));
}

std::array<double, 13> filled(double v) {
    std::array<double, 13> values;
    values.fill(v);
    return values;
}

}  // namespace zantrel::test
