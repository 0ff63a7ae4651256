// The effect builds as a host meets them: open the bundle, take its factory,
// create the processor and the controller through their class IDs.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/vst3/abi/controller.h"
#include "platform/vst3/abi/factory.h"
#include "platform/vst3/abi/processor.h"
#include "tests/platform/memory_stream.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

struct FxBuildRow {
    const char* bundle;
    const char* name;
    const char* subCategories;
    InterfaceId processor;
    InterfaceId controller;
    uint32 latency;
};

const FxBuildRow kRows[] = {
    {"ZantrelHarmony", "Zantrel Harmony", "Fx|Pitch Shift", makeInterfaceId(0xA979B20A, 0x5CCE4B4F, 0x8B80F827, 0x995FB36A),
     makeInterfaceId(0x9F8DAB1E, 0x42AC4161, 0xB918DC65, 0xBA1B530D), 1024},
    {"ZantrelVocalEQ", "Zantrel Vocal EQ", "Fx|EQ", makeInterfaceId(0x52371F35, 0x865C46F5, 0x90EB160F, 0x70C34976),
     makeInterfaceId(0x15970E66, 0xDD734480, 0xB3317E81, 0x66C22BF2), 0},
    {"ZantrelAutoKey", "Zantrel AutoKey", "Fx|Analyzer", makeInterfaceId(0x331D1813, 0xD4E6424B, 0xA7FFBAC4, 0x7001178B),
     makeInterfaceId(0x63D88265, 0x6D2943E0, 0x9BCDED24, 0xC79B8E06), 0},
    {"ZantrelVocoder", "Zantrel Vocoder", "Fx|Modulation", makeInterfaceId(0x637C9365, 0xA4E0452D, 0x904ADFF2, 0x5EE0B5EA),
     makeInterfaceId(0x5A7FABE2, 0xF279435C, 0x80888972, 0x0FB4D9B4), 0},
    {"ZantrelVocalCompressor", "Zantrel Vocal Compressor", "Fx|Dynamics",
     makeInterfaceId(0x28003AF6, 0xEB6E4349, 0xBF8CCE98, 0x03E23EE9),
     makeInterfaceId(0x58EF83E0, 0x9D224128, 0x997F0009, 0xEB4B1CA2), 0},
    {"ZantrelDeEsser", "Zantrel De-Esser", "Fx|Dynamics", makeInterfaceId(0xAF99EC12, 0xEA79406D, 0xAD98052F, 0xDDE7713D),
     makeInterfaceId(0x669D10E4, 0x8A0A4FC9, 0x919809BC, 0x9AD3C44F), 0},
    {"ZantrelRadioVoice", "Zantrel Radio Voice", "Fx|Filter", makeInterfaceId(0x4B7B84BC, 0x971A4FC7, 0x84781BEE, 0xC2A05630),
     makeInterfaceId(0x29CFF61F, 0x58CB4A23, 0x89333377, 0x78B2B142), 0},
    {"ZantrelAutoWah", "Zantrel Auto Wah", "Fx|Filter", makeInterfaceId(0xE2C19B5F, 0x68BC4D94, 0x87BC9311, 0x3ED5B452),
     makeInterfaceId(0x1E39EAAC, 0x429A4071, 0x97E2FA83, 0x7E42D64C), 0},
    {"ZantrelVocalReverb", "Zantrel Vocal Reverb", "Fx|Reverb", makeInterfaceId(0xFBA96843, 0xD20A46FD, 0xAB0AA1D1, 0xC18B3306),
     makeInterfaceId(0xE178E3E9, 0x52884900, 0x8AD2E024, 0x6C9508FA), 0},
    {"ZantrelRobotVox", "Zantrel Robot Vox", "Fx|Modulation", makeInterfaceId(0x29399DFF, 0xCDDD4E8E, 0xA40D649D, 0xED205901),
     makeInterfaceId(0x0829D171, 0x15854B68, 0x95FE30C1, 0x83A32250), 0},
    {"ZantrelPulseTremolo", "Zantrel Pulse Tremolo", "Fx|Modulation",
     makeInterfaceId(0x8DFEF524, 0x2493489E, 0x83CC5D36, 0xE899BEE0),
     makeInterfaceId(0x1CF3150C, 0xD3EB495B, 0x9A14A019, 0x7A866A05), 0},
};

void PrintTo(const FxBuildRow& row, std::ostream* os) { *os << row.bundle; }

std::string narrow(const char16* text) {
    std::string out;
    for (; *text != 0; ++text) out += static_cast<char>(*text);
    return out;
}

// One opened bundle with its module entered; closes in reverse order.
class OpenBundle {
public:
    explicit OpenBundle(const char* name) {
        const std::string path = std::string(ZANTREL_VST3_DIR) + "/" + name + ".vst3/Contents/x86_64-linux/" + name + ".so";
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return;
        entry = reinterpret_cast<ModuleEntryFunc>(dlsym(handle, "ModuleEntry"));
        exit = reinterpret_cast<ModuleExitFunc>(dlsym(handle, "ModuleExit"));
        getFactory = reinterpret_cast<GetFactoryProc>(dlsym(handle, "GetPluginFactory"));
        entered = entry != nullptr && entry(handle);
    }
    ~OpenBundle() {
        if (entered && exit != nullptr) exit();
        if (handle != nullptr) dlclose(handle);
    }
    bool ready() const { return entered && getFactory != nullptr; }

    void* handle = nullptr;
    ModuleEntryFunc entry = nullptr;
    ModuleExitFunc exit = nullptr;
    GetFactoryProc getFactory = nullptr;
    bool entered = false;
};

template <typename Interface>
Interface* create(IPluginFactory* factory, const InterfaceId& cid) {
    void* obj = nullptr;
    if (factory->createInstance(cid.bytes, Interface::iid.bytes, &obj) != kResultOk) return nullptr;
    return static_cast<Interface*>(obj);
}

class FxBuildTest : public ::testing::TestWithParam<FxBuildRow> {
protected:
    void SetUp() override {
        ASSERT_TRUE(bundle.ready()) << dlerror();
        factory = bundle.getFactory();
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override {
        if (factory) {
            EXPECT_EQ(factory->release(), 0u);
        }
    }
    OpenBundle bundle{GetParam().bundle};
    IPluginFactory* factory = nullptr;
};

TEST_P(FxBuildTest, FactoryOffersItsRow) {
    const FxBuildRow& row = GetParam();
    PFactoryInfo vendor{};
    ASSERT_EQ(factory->getFactoryInfo(&vendor), kResultOk);
    EXPECT_STREQ(vendor.vendor, "Orvelle Media");
    EXPECT_STREQ(vendor.email, "");
    EXPECT_EQ(vendor.flags, PFactoryInfo::kUnicode);
    ASSERT_EQ(factory->countClasses(), 2);

    void* obj = nullptr;
    ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid.bytes, &obj), kResultOk);
    auto* factory3 = static_cast<IPluginFactory3*>(obj);
    const std::string names[2] = {row.name, std::string(row.name) + " Controller"};
    const InterfaceId* ids[2] = {&row.processor, &row.controller};
    for (int32 i = 0; i < 2; ++i) {
        PClassInfo2 info{};
        ASSERT_EQ(factory3->getClassInfo2(i, &info), kResultOk);
        EXPECT_EQ(std::memcmp(info.cid, ids[i]->bytes, 16), 0) << i;
        EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ(info.category, i == 0 ? "Audio Module Class" : "Component Controller Class");
        EXPECT_EQ(info.name, names[i]);
        EXPECT_EQ(info.classFlags, i == 0 ? 1u : 0u);
        EXPECT_STREQ(info.subCategories, i == 0 ? row.subCategories : "");
        EXPECT_STREQ(info.vendor, "");
        EXPECT_STREQ(info.version, "0.1.0");
        EXPECT_STREQ(info.sdkVersion, "VST 3.8.1");

        PClassInfoW wide{};
        ASSERT_EQ(factory3->getClassInfoUnicode(i, &wide), kResultOk);
        EXPECT_EQ(narrow(wide.name), names[i]);
        EXPECT_EQ(narrow(wide.sdkVersion), "VST 3.8.1");
    }
    factory3->release();
}

TEST_P(FxBuildTest, LaterCallsShareTheFactoryUntilItsLastRelease) {
    IPluginFactory* again = bundle.getFactory();
    EXPECT_EQ(again, factory);
    EXPECT_EQ(again->addRef(), 3u);  // two callers plus this probe
    again->release();
    again->release();
    EXPECT_EQ(factory->release(), 0u);

    factory = bundle.getFactory();  // a fresh one with the same classes
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->countClasses(), 2);
    PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(1, &info), kResultOk);
    EXPECT_EQ(std::memcmp(info.cid, GetParam().controller.bytes, 16), 0);
}

TEST_P(FxBuildTest, ProcessorNamesItsController) {
    const FxBuildRow& row = GetParam();
    IComponent* component = create<IComponent>(factory, row.processor);
    ASSERT_NE(component, nullptr);
    void* obj = nullptr;
    ASSERT_EQ(component->queryInterface(IAudioProcessor::iid.bytes, &obj), kResultOk);
    auto* processor = static_cast<IAudioProcessor*>(obj);
    EXPECT_EQ(component->queryInterface(IEditController::iid.bytes, &obj), kNoInterface);

    TUID controllerId;
    ASSERT_EQ(component->getControllerClassId(controllerId), kResultOk);
    EXPECT_EQ(std::memcmp(controllerId, row.controller.bytes, 16), 0);

    // Buses, sample sizes, latency and tail: tests/plugins/fx_host, through the host.
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    component->terminate();
    processor->release();
    EXPECT_EQ(component->release(), 0u);
}

// Bypassed, every kind but harmony (which keeps running at Mix 0) hands the
// host its input unchanged; the block checks answer as they should.
TEST_P(FxBuildTest, BypassedProcessPassesTheInputThroughAndChecksBlocks) {
    auto* processor = create<IAudioProcessor>(factory, GetParam().processor);
    ASSERT_NE(processor, nullptr);
    ProcessSetup setup{kRealtime, kSample32, 64, 48000.0};
    processor->setupProcessing(setup);
    processor->setProcessing(1);
    {
        std::vector<unsigned char> state = {1, 0, 0, 0};
        for (int i = 0; i < 13; ++i) {
            const double v = i == 12 ? 1.0 : 0.5;
            unsigned char bytes[8];
            std::memcpy(bytes, &v, 8);
            state.insert(state.end(), bytes, bytes + 8);
        }
        zantrel::test::MemoryStream stream(state);
        IComponent* component = nullptr;
        ASSERT_EQ(processor->queryInterface(IComponent::iid.bytes, reinterpret_cast<void**>(&component)), kResultOk);
        EXPECT_EQ(component->setState(&stream), kResultOk);
        component->release();
    }

    constexpr int32 kFrames = 7;
    float left[kFrames] = {0.5f, -0.25f, 1, 0, 0.125f, -1, 0.75f};
    float outLeft[kFrames] = {};
    float outRight[kFrames];
    std::fill(std::begin(outRight), std::end(outRight), 9.0f);
    float* inputs[2] = {left, nullptr};  // a missing input channel reads as silence
    float* outputs[2] = {outLeft, outRight};
    AudioBusBuffers in;
    in.numChannels = 2;
    in.channelBuffers32 = inputs;
    AudioBusBuffers out;
    out.numChannels = 2;
    out.channelBuffers32 = outputs;
    ProcessData data;
    data.numSamples = kFrames;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    ASSERT_EQ(processor->process(data), kResultOk);
    if (GetParam().latency == 0) {  // the harmony keeps its 1024-frame delay
        EXPECT_EQ(std::memcmp(outLeft, left, sizeof left), 0);
        for (float v : outRight) EXPECT_EQ(v, 0.0f);
        EXPECT_EQ(out.silenceFlags, 2u);
    }

    data.symbolicSampleSize = kSample64;
    EXPECT_EQ(processor->process(data), kResultFalse);
    data.symbolicSampleSize = kSample32;
    outputs[0] = nullptr;
    EXPECT_EQ(processor->process(data), kResultFalse);
    data.numSamples = 0;  // a parameter flush
    EXPECT_EQ(processor->process(data), kResultOk);
    data.numSamples = kFrames;
    data.numOutputs = 0;
    EXPECT_EQ(processor->process(data), kResultOk);

    processor->setProcessing(0);
    EXPECT_EQ(processor->release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, FxBuildTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.bundle); });

}  // namespace
