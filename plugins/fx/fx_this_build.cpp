// The one row of the build table that goes into this effect bundle: the
// build fixes ZANTREL_FX_KIND (the FxKind value), and the table is read only
// at compile time, so the other rows' names stay out of the binary.

#include "plugins/fx/fx_build_row.h"

#ifndef ZANTREL_FX_KIND
#error "ZANTREL_FX_KIND must name the effect kind of this build"
#endif

namespace zantrel {
namespace {

// There is one row per effect kind: the kind, the plug-in name, the controller name, the
// subcategory string, the version, then two sets of four 32-bit class ID words. buildFor takes the
// first row whose kind matches, so a later duplicate would never be used.
constexpr FxBuild kBuilds[] = {
    {FxKind::harmony, "Zantrel Harmony", "Zantrel Harmony Controller", "Fx|Pitch Shift", "0.1.0",
     {0xA979B20A, 0x5CCE4B4F, 0x8B80F827, 0x995FB36A}, {0x9F8DAB1E, 0x42AC4161, 0xB918DC65, 0xBA1B530D}},
    {FxKind::equalizer, "Zantrel Vocal EQ", "Zantrel Vocal EQ Controller", "Fx|EQ", "0.1.0",
     {0x52371F35, 0x865C46F5, 0x90EB160F, 0x70C34976}, {0x15970E66, 0xDD734480, 0xB3317E81, 0x66C22BF2}},
    {FxKind::autoKey, "Zantrel AutoKey", "Zantrel AutoKey Controller", "Fx|Analyzer", "0.1.0",
     {0x331D1813, 0xD4E6424B, 0xA7FFBAC4, 0x7001178B}, {0x63D88265, 0x6D2943E0, 0x9BCDED24, 0xC79B8E06}},
    {FxKind::vocoder, "Zantrel Vocoder", "Zantrel Vocoder Controller", "Fx|Modulation", "0.1.0",
     {0x637C9365, 0xA4E0452D, 0x904ADFF2, 0x5EE0B5EA}, {0x5A7FABE2, 0xF279435C, 0x80888972, 0x0FB4D9B4}},
    {FxKind::compressor, "Zantrel Vocal Compressor", "Zantrel Vocal Compressor Controller", "Fx|Dynamics", "0.1.0",
     {0x28003AF6, 0xEB6E4349, 0xBF8CCE98, 0x03E23EE9}, {0x58EF83E0, 0x9D224128, 0x997F0009, 0xEB4B1CA2}},
    {FxKind::deEsser, "Zantrel De-Esser", "Zantrel De-Esser Controller", "Fx|Dynamics", "0.1.0",
     {0xAF99EC12, 0xEA79406D, 0xAD98052F, 0xDDE7713D}, {0x669D10E4, 0x8A0A4FC9, 0x919809BC, 0x9AD3C44F}},
    {FxKind::radioVoice, "Zantrel Radio Voice", "Zantrel Radio Voice Controller", "Fx|Filter", "0.1.0",
     {0x4B7B84BC, 0x971A4FC7, 0x84781BEE, 0xC2A05630}, {0x29CFF61F, 0x58CB4A23, 0x89333377, 0x78B2B142}},
    {FxKind::autoWah, "Zantrel Auto Wah", "Zantrel Auto Wah Controller", "Fx|Filter", "0.1.0",
     {0xE2C19B5F, 0x68BC4D94, 0x87BC9311, 0x3ED5B452}, {0x1E39EAAC, 0x429A4071, 0x97E2FA83, 0x7E42D64C}},
    {FxKind::reverb, "Zantrel Vocal Reverb", "Zantrel Vocal Reverb Controller", "Fx|Reverb", "0.1.0",
     {0xFBA96843, 0xD20A46FD, 0xAB0AA1D1, 0xC18B3306}, {0xE178E3E9, 0x52884900, 0x8AD2E024, 0x6C9508FA}},
    {FxKind::robotVox, "Zantrel Robot Vox", "Zantrel Robot Vox Controller", "Fx|Modulation", "0.1.0",
     {0x29399DFF, 0xCDDD4E8E, 0xA40D649D, 0xED205901}, {0x0829D171, 0x15854B68, 0x95FE30C1, 0x83A32250}},
    {FxKind::tremolo, "Zantrel Pulse Tremolo", "Zantrel Pulse Tremolo Controller", "Fx|Modulation", "0.1.0",
     {0x8DFEF524, 0x2493489E, 0x83CC5D36, 0xE899BEE0}, {0x1CF3150C, 0xD3EB495B, 0x9A14A019, 0x7A866A05}},
};

// consteval forces this lookup to run during compilation.
consteval FxBuild buildFor(FxKind kind) {
    for (const FxBuild& build : kBuilds) {
        if (build.kind == kind) return build;
    }
    // Reaching this throw during constant evaluation is not a constant expression, so a kind with
    // no row stops the build instead of failing at run time.
    throw "no build row for this effect kind";
}

}  // namespace

// The macro's integer is cast to FxKind. constinit requires this initialiser to be a constant, so
// the object is filled at compile time and runs no initialisation code at start-up.
constinit const FxBuild kFxThisBuild = buildFor(static_cast<FxKind>(ZANTREL_FX_KIND));

}  // namespace zantrel
