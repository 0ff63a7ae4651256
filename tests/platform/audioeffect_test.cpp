/*
 * Exercises the AudioEffect base through TestEffect, which adds one stereo input, one stereo
 * output and one single-channel event input. The fixture creates the effect with new and
 * initialises it in SetUp. TearDown terminates it and expects release to bring the count to zero,
 * so each test must release every reference it takes. The tests cover interface queries and their
 * reference counts, how setup is stored, bus descriptions, speaker arrangements, the terminate and
 * initialize cycle, and the controller class id.
 */
#include "platform/vst3/sdk/audioeffect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/vst3/abi/controller.h"

namespace Steinberg::Vst {
namespace {

class TestEffect : public AudioEffect {
public:
    using AudioEffect::processSetup;

    tresult initialize(FUnknown* context) override {
        // Returning before adding buses keeps a second initialize from adding a duplicate set.
        if (AudioEffect::initialize(context) != kResultOk) return kResultFalse;
        addAudioInput(u"In", SpeakerArr::kStereo);
        addAudioOutput(u"Out", SpeakerArr::kStereo);
        addEventInput(u"Notes", 1);
        return kResultOk;
    }
};

class AudioEffectTest : public ::testing::Test {
protected:
    // The base accepts a null context.
    void SetUp() override { ASSERT_EQ(effect->initialize(nullptr), kResultOk); }
    void TearDown() override {
        effect->terminate();
        EXPECT_EQ(effect->release(), 0u);
    }
    // Held through its reference count rather than deleted directly.
    TestEffect* effect = new TestEffect;
};

TEST_F(AudioEffectTest, HandsOutEachInterfaceAtItsOwnSubObject) {
    struct Case {
        const InterfaceId* id;
        void* expected;
    };
    // Each interface must come back as the address of its own base sub-object, since callers use
    // that pointer's vtable. FUnknown and IPluginBase resolve through IComponent.
    const Case cases[] = {
        {&FUnknown::iid, static_cast<IComponent*>(effect)},
        {&IPluginBase::iid, static_cast<IComponent*>(effect)},
        {&IComponent::iid, static_cast<IComponent*>(effect)},
        {&IAudioProcessor::iid, static_cast<IAudioProcessor*>(effect)},
        {&IProcessContextRequirements::iid, static_cast<IProcessContextRequirements*>(effect)},
        {&IConnectionPoint::iid, static_cast<IConnectionPoint*>(effect)},
    };
    for (const Case& c : cases) {
        void* obj = nullptr;
        ASSERT_EQ(effect->queryInterface(c.id->bytes, &obj), kResultOk);
        EXPECT_EQ(obj, c.expected);
        // The remaining count of 1 is the fixture's own reference.
        EXPECT_EQ(static_cast<FUnknown*>(obj)->release(), 1u);  // the query added exactly one reference
    }
    // The bases are distinct sub-objects, so the address checks above really tell them apart.
    EXPECT_NE(static_cast<void*>(static_cast<IAudioProcessor*>(effect)), static_cast<void*>(static_cast<IComponent*>(effect)));

    // A two-object plug-in: the processor is no controller.
    void* obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(effect->queryInterface(IEditController::iid.bytes, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(effect->getProcessContextRequirements(), 0u);
}

TEST_F(AudioEffectTest, SetupIsStoredBeforeTheSampleSizeIsJudged) {
    EXPECT_EQ(effect->processSetup.sampleRate, 44100.0);
    EXPECT_EQ(effect->processSetup.symbolicSampleSize, kSample32);

    // Fields in order: mode, sample size, max samples per block, sample rate.
    ProcessSetup wide{kOffline, kSample64, 512, 96000.0};
    EXPECT_EQ(effect->canProcessSampleSize(kSample64), kResultFalse);
    // Rate, block size and mode are stored even though the call fails, while the rejected 64-bit
    // size leaves the sample size at 32 bits.
    EXPECT_EQ(effect->setupProcessing(wide), kResultFalse);
    EXPECT_EQ(effect->processSetup.sampleRate, 96000.0);
    EXPECT_EQ(effect->processSetup.maxSamplesPerBlock, 512);
    EXPECT_EQ(effect->processSetup.processMode, kOffline);
    EXPECT_EQ(effect->processSetup.symbolicSampleSize, kSample32);

    ProcessSetup normal{kRealtime, kSample32, 256, 48000.0};
    EXPECT_EQ(effect->setupProcessing(normal), kResultOk);
    EXPECT_EQ(effect->processSetup.sampleRate, 48000.0);

    // The base implements neither turning processing on nor turning it off.
    EXPECT_EQ(effect->setProcessing(1), kNotImplemented);
    EXPECT_EQ(effect->setProcessing(0), kNotImplemented);
    EXPECT_EQ(effect->setActive(1), kResultOk);
    EXPECT_EQ(effect->getLatencySamples(), 0u);
    EXPECT_EQ(effect->getTailSamples(), 0u);
}

TEST_F(AudioEffectTest, BusesDescribeThemselvesTheSameWayEveryTime) {
    EXPECT_EQ(effect->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(effect->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(effect->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(effect->getBusCount(kEvent, kOutput), 0);

    BusInfo first;
    BusInfo again;
    // Different fill patterns mean the memcmp passes only if getBusInfo writes every byte of the
    // struct.
    std::memset(&first, 0xAA, sizeof first);
    std::memset(&again, 0x55, sizeof again);
    ASSERT_EQ(effect->getBusInfo(kAudio, kInput, 0, first), kResultOk);
    ASSERT_EQ(effect->getBusInfo(kAudio, kInput, 0, again), kResultOk);
    EXPECT_EQ(std::memcmp(&first, &again, sizeof first), 0);
    EXPECT_EQ(first.mediaType, kAudio);
    EXPECT_EQ(first.direction, kInput);
    EXPECT_EQ(first.channelCount, 2);
    EXPECT_EQ(std::u16string(first.name), u"In");
    EXPECT_EQ(first.busType, kMain);
    EXPECT_EQ(first.flags, static_cast<uint32>(BusInfo::kDefaultActive));

    BusInfo notes{};
    ASSERT_EQ(effect->getBusInfo(kEvent, kInput, 0, notes), kResultOk);
    EXPECT_EQ(notes.channelCount, 1);
    EXPECT_EQ(std::u16string(notes.name), u"Notes");
    // Only one output bus exists, so index 1 is out of range.
    EXPECT_EQ(effect->getBusInfo(kAudio, kOutput, 1, notes), kInvalidArgument);

    for (auto [type, dir] : {std::pair{kAudio, kInput}, {kAudio, kOutput}, {kEvent, kInput}}) {
        EXPECT_EQ(effect->activateBus(type, dir, 0, 1), kResultOk);
        EXPECT_EQ(effect->activateBus(type, dir, 0, 0), kResultOk);
    }
    // There is no event output bus to activate.
    EXPECT_EQ(effect->activateBus(kEvent, kOutput, 0, 1), kInvalidArgument);
}

TEST_F(AudioEffectTest, ArrangementsApplyToTheBusesAndTheirChannelCounts) {
    SpeakerArrangement mono = SpeakerArr::kMono;
    SpeakerArrangement monoOut = SpeakerArr::kMono;
    // Success here is kResultTrue, not kResultOk.
    ASSERT_EQ(effect->setBusArrangements(&mono, 1, &monoOut, 1), kResultTrue);
    SpeakerArrangement arr = 0;
    ASSERT_EQ(effect->getBusArrangement(kInput, 0, arr), kResultOk);
    EXPECT_EQ(arr, SpeakerArr::kMono);
    ASSERT_EQ(effect->getBusArrangement(kOutput, 0, arr), kResultOk);
    EXPECT_EQ(arr, SpeakerArr::kMono);
    BusInfo info{};
    effect->getBusInfo(kAudio, kOutput, 0, info);
    // The bus's channel count follows its arrangement: mono gives one channel.
    EXPECT_EQ(info.channelCount, 1);

    SpeakerArrangement two[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
    // Two input arrangements are offered but only one input bus exists, so the whole call fails.
    EXPECT_EQ(effect->setBusArrangements(two, 2, two, 1), kResultFalse);  // only one input bus exists
    EXPECT_EQ(effect->getBusArrangement(kInput, 1, arr), kInvalidArgument);
}

TEST_F(AudioEffectTest, TerminateClearsBusesSoInitializeWorksAgain) {
    // The failed second initialize leaves the existing buses untouched.
    EXPECT_EQ(effect->initialize(nullptr), kResultFalse);  // already initialised: no second set of buses
    EXPECT_EQ(effect->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(effect->terminate(), kResultOk);
    EXPECT_EQ(effect->getBusCount(kAudio, kInput), 0);
    EXPECT_EQ(effect->initialize(nullptr), kResultOk);
    EXPECT_EQ(effect->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(effect->getBusCount(kEvent, kInput), 1);
}

TEST_F(AudioEffectTest, NamesItsControllerClass) {
    TUID cid;
    // No controller class has been set yet.
    EXPECT_EQ(effect->getControllerClassId(cid), kResultFalse);
    effect->setControllerClass(FUID(0x9F8DAB1E, 0x42AC4161, 0xB918DC65, 0xBA1B530D));
    ASSERT_EQ(effect->getControllerClassId(cid), kResultOk);
    const unsigned char expected[16] = {0x9F, 0x8D, 0xAB, 0x1E, 0x42, 0xAC, 0x41, 0x61,
                                        0xB9, 0x18, 0xDC, 0x65, 0xBA, 0x1B, 0x53, 0x0D};
    // Each 32-bit word appears most significant byte first, matching the constants passed to FUID.
    EXPECT_EQ(std::memcmp(cid, expected, 16), 0);
}

}  // namespace
}  // namespace Steinberg::Vst
