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
#include "tests/plugins/fx_support/fx_bundle.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

using zantrel::FxKind;
using zantrel::test::FxBuild;
using zantrel::test::kFxBuilds;

// Builds an InterfaceId from the four 32-bit words each build row stores for its class.
InterfaceId idOf(const uint32_t (&words)[4]) { return makeInterfaceId(words[0], words[1], words[2], words[3]); }

// Keeps the low byte of each UTF-16 unit up to the terminating zero, so it compares equal only for
// ASCII text.
std::string narrow(const char16* text) {
    std::string out;
    for (; *text != 0; ++text) out += static_cast<char>(*text);
    return out;
}

// One opened bundle with its module entered; closes in reverse order.
class OpenBundle {
public:
    // RTLD_NOW resolves every symbol at load so a missing one fails here, and RTLD_LOCAL keeps one
    // bundle's symbols from binding into the next bundle opened.
    explicit OpenBundle(const FxBuild& build) {
        const std::string path = zantrel::test::fxLibraryPath(build);
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return;
        entry = reinterpret_cast<ModuleEntryFunc>(dlsym(handle, "ModuleEntry"));
        exit = reinterpret_cast<ModuleExitFunc>(dlsym(handle, "ModuleExit"));
        getFactory = reinterpret_cast<GetFactoryProc>(dlsym(handle, "GetPluginFactory"));
        // entered is true only when ModuleEntry exists and reports success; the destructor relies
        // on it.
        entered = entry != nullptr && entry(handle);
    }
    // ModuleExit runs only after a successful entry, and always before dlclose unmaps the code it
    // lives in.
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

// Asks the factory for class cid through Interface's iid; any result other than kResultOk gives
// null, and on success the caller holds one reference to release.
template <typename Interface>
Interface* create(IPluginFactory* factory, const InterfaceId& cid) {
    void* obj = nullptr;
    if (factory->createInstance(cid.bytes, Interface::iid.bytes, &obj) != kResultOk) return nullptr;
    return static_cast<Interface*>(obj);
}

// The bundle member is built from the test parameter before SetUp runs, and destroyed after
// TearDown, so the factory's last release happens before ModuleExit and dlclose.
class FxBuildTest : public ::testing::TestWithParam<FxBuild> {
protected:
    void SetUp() override {
        // dlerror gives the loader's last message, explaining a bundle that failed to open or
        // resolve.
        ASSERT_TRUE(bundle.ready()) << dlerror();
        factory = bundle.getFactory();
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override {
        // factory stays null when SetUp failed or a test dropped its last reference early.
        if (factory) {
            EXPECT_EQ(factory->release(), 0u);
        }
    }
    OpenBundle bundle{GetParam()};
    IPluginFactory* factory = nullptr;
};

TEST_P(FxBuildTest, FactoryOffersItsRow) {
    const FxBuild& row = GetParam();
    PFactoryInfo vendor{};
    ASSERT_EQ(factory->getFactoryInfo(&vendor), kResultOk);
    EXPECT_STREQ(vendor.vendor, "Orvelle Media");
    EXPECT_STREQ(vendor.email, "");
    EXPECT_EQ(vendor.flags, PFactoryInfo::kUnicode);
    // Index 0 is the processor and index 1 its controller, as the loop below expects.
    ASSERT_EQ(factory->countClasses(), 2);

    void* obj = nullptr;
    // This query takes its own reference on the factory, given back at the end of the test.
    ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid.bytes, &obj), kResultOk);
    auto* factory3 = static_cast<IPluginFactory3*>(obj);
    const std::string names[2] = {row.name, std::string(row.name) + " Controller"};
    const InterfaceId ids[2] = {idOf(row.processorWords), idOf(row.controllerWords)};
    for (int32 i = 0; i < 2; ++i) {
        PClassInfo2 info{};
        ASSERT_EQ(factory3->getClassInfo2(i, &info), kResultOk);
        EXPECT_EQ(std::memcmp(info.cid, ids[i].bytes, 16), 0) << i;
        // 0x7FFFFFFF is the VST 3 value for any number of instances.
        EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ(info.category, i == 0 ? "Audio Module Class" : "Component Controller Class");
        EXPECT_EQ(info.name, names[i]);
        // The processor carries flag 1 (distributable); the controller none.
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
    // The count is 3: the fixture's reference, the second getFactory call's, and this addRef.
    EXPECT_EQ(again->addRef(), 3u);  // two callers plus this probe
    again->release();
    again->release();
    // The two releases above bring the count back to 1, so this release drops it to 0 and frees
    // the factory.
    EXPECT_EQ(factory->release(), 0u);

    // TearDown releases this second factory, expecting 0 again.
    factory = bundle.getFactory();  // a fresh one with the same classes
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->countClasses(), 2);
    PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(1, &info), kResultOk);
    EXPECT_EQ(std::memcmp(info.cid, idOf(GetParam().controllerWords).bytes, 16), 0);
}

TEST_P(FxBuildTest, ProcessorNamesItsController) {
    const FxBuild& row = GetParam();
    IComponent* component = create<IComponent>(factory, idOf(row.processorWords));
    ASSERT_NE(component, nullptr);
    void* obj = nullptr;
    ASSERT_EQ(component->queryInterface(IAudioProcessor::iid.bytes, &obj), kResultOk);
    auto* processor = static_cast<IAudioProcessor*>(obj);
    // Processor and controller are separate classes, so the component must refuse the controller
    // interface.
    EXPECT_EQ(component->queryInterface(IEditController::iid.bytes, &obj), kNoInterface);

    TUID controllerId;
    ASSERT_EQ(component->getControllerClassId(controllerId), kResultOk);
    EXPECT_EQ(std::memcmp(controllerId, idOf(row.controllerWords).bytes, 16), 0);

    // Buses, sample sizes, latency and tail: tests/plugins/fx_host, through the host.
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    component->terminate();
    // Releases the reference taken by the IAudioProcessor query, so the component's own release
    // then reaches 0.
    processor->release();
    EXPECT_EQ(component->release(), 0u);
}

// Bypassed, every kind but harmony (which keeps running at Mix 0) hands the
// host its input unchanged; the block checks answer as they should.
TEST_P(FxBuildTest, BypassedProcessPassesTheInputThroughAndChecksBlocks) {
    auto* processor = create<IAudioProcessor>(factory, idOf(GetParam().processorWords));
    ASSERT_NE(processor, nullptr);
    ProcessSetup setup{kRealtime, kSample32, 64, 48000.0};
    processor->setupProcessing(setup);
    processor->setProcessing(1);
    {
        // Version 1 as four little-endian bytes, then 13 doubles copied in the machine's byte
        // order: 0.5 in slots 0 to 11 and 1.0 in slot 12, Bypass, making 108 bytes.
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
    // Seven frames, fewer than the 64-frame maximum set above.
    float left[kFrames] = {0.5f, -0.25f, 1, 0, 0.125f, -1, 0.75f};
    float outLeft[kFrames] = {};
    float outRight[kFrames];
    // Filled with 9.0 so the zero checks show the processor wrote every right-channel frame.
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
    if (GetParam().kind != FxKind::harmony) {  // the harmony keeps its 1024-frame delay
        EXPECT_EQ(std::memcmp(outLeft, left, sizeof left), 0);
        for (float v : outRight) EXPECT_EQ(v, 0.0f);
        // Bit 1 set means the right output channel is reported silent.
        EXPECT_EQ(out.silenceFlags, 2u);
    }

    data.symbolicSampleSize = kSample64;
    // With the setup set to 32-bit samples, a block that claims 64-bit samples gets kResultFalse.
    EXPECT_EQ(processor->process(data), kResultFalse);
    data.symbolicSampleSize = kSample32;
    // A null output channel pointer is also refused with kResultFalse.
    outputs[0] = nullptr;
    EXPECT_EQ(processor->process(data), kResultFalse);
    data.numSamples = 0;  // a parameter flush
    EXPECT_EQ(processor->process(data), kResultOk);
    data.numSamples = kFrames;
    // A block with no output buses still succeeds.
    data.numOutputs = 0;
    EXPECT_EQ(processor->process(data), kResultOk);

    processor->setProcessing(0);
    // setProcessing(0) comes before the release, which must free the only reference.
    EXPECT_EQ(processor->release(), 0u);
}

// Each instance is named by its bundle string, so a failure names the build.
INSTANTIATE_TEST_SUITE_P(EveryBuild, FxBuildTest, ::testing::ValuesIn(kFxBuilds),
                         [](const auto& info) { return std::string(info.param.bundle); });

}  // namespace
