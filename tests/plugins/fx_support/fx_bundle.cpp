#include "tests/plugins/fx_support/fx_bundle.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "host/event_list.h"
#include "host/memory_stream.h"
#include "host/parameter_changes.h"

namespace zantrel::test {

using namespace Steinberg;
using namespace Steinberg::Vst;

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

const FxBuild& fxBuild(FxKind kind) {
    for (const FxBuild& b : kFxBuilds) {
        if (b.kind == kind) return b;
    }
    return kFxBuilds[0];
}

const FxBuild& fxBuild(std::string_view bundle) {
    for (const FxBuild& b : kFxBuilds) {
        if (bundle == b.bundle) return b;
    }
    ADD_FAILURE() << "no effect build " << bundle;
    return kFxBuilds[0];
}

void PrintTo(const FxBuild& build, std::ostream* os) { *os << build.bundle; }

std::string bundlePath(std::string_view bundle) {
    return std::string(ZANTREL_VST3_DIR) + "/" + std::string(bundle) + ".vst3";
}

std::string fxBundlePath(const FxBuild& build) { return bundlePath(build.bundle); }

std::string fxLibraryPath(const FxBuild& build) {
    return fxBundlePath(build) + "/Contents/x86_64-linux/" + build.bundle + ".so";
}

std::array<uint8_t, 16> classIdBytes(const uint32_t (&words)[4]) {
    std::array<uint8_t, 16> bytes{};
    for (size_t w = 0; w < 4; ++w) {
        for (size_t b = 0; b < 4; ++b) bytes[w * 4 + b] = static_cast<uint8_t>(words[w] >> (24 - 8 * b));
    }
    return bytes;
}
tresult FxSession::setProcessorState(const Bytes& bytes) const {
    auto stream = host::make<host::MemoryStream>(bytes);
    return plugin->component()->setState(stream.get());
}

tresult FxSession::setControllerState(const Bytes& bytes) const {
    auto stream = host::make<host::MemoryStream>(bytes);
    return plugin->controller()->setComponentState(stream.get());
}

double FxSession::controllerValue(ParamID id) const { return plugin->controller()->getParamNormalized(id); }

std::vector<double> FxSession::controllerValues() const {
    std::vector<double> values;
    for (const host::ParameterDescription& p : plugin->parameters()) values.push_back(controllerValue(p.id));
    return values;
}

FxSession createBundle(std::string_view bundle) {
    FxSession s;
    std::string error;
    s.module = host::Module::load(bundlePath(bundle), error);
    if (!s.module) {
        ADD_FAILURE_AT(__FILE__, __LINE__) << bundle << ": " << error;
        return s;
    }
    s.plugin = host::PluginInstance::create(*s.module, error);
    if (!s.plugin) ADD_FAILURE_AT(__FILE__, __LINE__) << bundle << ": " << error;
    return s;
}

FxSession createFx(const FxBuild& build) { return createBundle(build.bundle); }

FxSession openFx(const FxBuild& build, double sampleRate, int32_t channels, int32_t maxBlock) {
    FxSession s = createFx(build);
    if (!s) return s;
    const bool arranged = s->setMainChannels(channels);
    const tresult setup = s->setupProcessing(sampleRate, maxBlock);
    const bool started = s->start();
    if (!arranged || setup != kResultOk || !started) {
        ADD_FAILURE_AT(__FILE__, __LINE__) << build.bundle << ": arranged " << arranged << ", set-up " << setup
                                           << ", started " << started;
        s.plugin.reset();
    }
    return s;
}

FxSession setUpFx(std::string_view bundle, int32_t maxBlock) {
    FxSession s = createFx(fxBuild(bundle));
    if (!s) return s;
    EXPECT_EQ(s->setupProcessing(48000.0, maxBlock), kResultOk) << bundle;
    return s;
}

std::optional<FxState> savedState(host::PluginInstance& plugin) {
    const auto bytes = plugin.saveState();
    if (!bytes || bytes->size() < 4) return std::nullopt;
    FxState state;
    state.bytes = bytes->size();
    // Little-endian on the wire, as on the machines this runs on.
    std::memcpy(&state.version, bytes->data(), 4);
    for (size_t pos = 4; pos + 8 <= bytes->size(); pos += 8) {
        double v = 0.0;
        std::memcpy(&v, bytes->data() + pos, 8);
        state.values.push_back(v);
    }
    return state;
}

std::vector<double> stateValues(host::PluginInstance& plugin) {
    const auto state = savedState(plugin);
    if (!state || state->values.size() != 13) return std::vector<double>(13, std::numeric_limits<double>::quiet_NaN());
    return state->values;
}

Bytes fxState(const std::array<double, 13>& values, uint32_t version) {
    Bytes bytes(4 + 8 * values.size());
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(version >> (8 * i));
    for (size_t i = 0; i < values.size(); ++i) {
        uint64_t bits = 0;
        std::memcpy(&bits, &values[i], 8);
        for (size_t b = 0; b < 8; ++b) bytes[4 + 8 * i + b] = static_cast<uint8_t>(bits >> (8 * b));
    }
    return bytes;
}

std::array<double, 13> filled(double v) {
    std::array<double, 13> values;
    values.fill(v);
    return values;
}

RawBlock rawBlock(std::vector<float*> in, std::vector<float*> out, int32_t numSamples) {
    RawBlock block;
    block.in = std::move(in);
    block.out = std::move(out);
    block.numSamples = numSamples;
    return block;
}

tresult processRaw(host::PluginInstance& plugin, RawBlock& block) { return processRaw(plugin.processor(), block); }

tresult processRaw(IAudioProcessor* processor, RawBlock& block) {
    AudioBusBuffers in;
    in.numChannels = static_cast<int32>(block.in.size());
    in.channelBuffers32 = block.inArray ? block.in.data() : nullptr;
    AudioBusBuffers out;
    out.numChannels = static_cast<int32>(block.out.size());
    out.channelBuffers32 = block.outArray ? block.out.data() : nullptr;
    out.silenceFlags = block.silenceFlags;

    auto inputChanges = host::make<host::ParameterChanges>();
    inputChanges->add(block.changes);
    auto outputChanges = host::make<host::ParameterChanges>();
    auto events = host::make<host::EventList>();
    for (const host::NoteOn& n : block.notes) events->addNoteOn(n.offset, n.pitch, n.velocity, n.channel, n.busIndex);

    ProcessData data;
    data.symbolicSampleSize = block.sampleSize;
    data.numSamples = block.numSamples;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    data.inputParameterChanges = inputChanges.get();
    data.outputParameterChanges = outputChanges.get();
    data.inputEvents = events.get();
    const tresult result = processor->process(data);
    block.silenceFlags = out.silenceFlags;
    block.outputChanges = outputChanges->points();
    return result;
}

Channels render(host::PluginInstance& plugin, const Channels& in, int32_t blockSize,
                const std::vector<host::ParamPoint>& changes) {
    Channels out;
    if (plugin.processAll(in, out, blockSize, changes) != kResultOk) return {};
    return out;
}

long firstDifference(const Channels& a, const Channels& b) {
    if (a.size() != b.size()) return 0;
    for (size_t c = 0; c < a.size(); ++c) {
        if (a[c].size() != b[c].size()) return 0;
        if (std::memcmp(a[c].data(), b[c].data(), a[c].size() * sizeof(float)) == 0) continue;
        for (size_t i = 0; i < a[c].size(); ++i) {
            if (std::memcmp(&a[c][i], &b[c][i], sizeof(float)) != 0) return static_cast<long>(i);
        }
    }
    return -1;
}

bool allFinite(const Channels& x) {
    for (const auto& ch : x) {
        for (float v : ch) {
            if (!std::isfinite(v)) return false;
        }
    }
    return true;
}

}  // namespace zantrel::test
