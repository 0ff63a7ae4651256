/*
 * Exercises CPluginFactory with one registered audio effect class. The fixture builds a factory
 * from vendor info, registers CountedEffect with the creations counter as context, and at teardown
 * expects the factory's last release and no living effects. The tests check that class info comes
 * back alike in the plain, second and Unicode forms, that createInstance hands out the asked
 * interface with one reference and refuses unknown classes or interfaces without leaking, that
 * every factory interface gives one object, and that the global factory is cleared only by its own
 * factory.
 */
#include "platform/vst3/sdk/pluginfactory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/vst3/abi/controller.h"

#include "platform/vst3/sdk/audioeffect.h"
#include "platform/vst3/sdk/fuid.h"

namespace Steinberg {
namespace {

// Counts CountedEffect objects alive across all tests; TearDown demands zero, so a leaked or
// over-released instance shows there.
int liveObjects = 0;

class CountedEffect : public Vst::AudioEffect {
public:
    CountedEffect() { ++liveObjects; }
    ~CountedEffect() override { --liveObjects; }
    // The registered create function: context is the fixture's creations counter, bumped on every
    // call, even when the new object is afterwards refused.
    static FUnknown* create(void* context) {
        ++*static_cast<int*>(context);
        // Returned as FUnknown by way of its IAudioProcessor base.
        return static_cast<Vst::IAudioProcessor*>(new CountedEffect);
    }
};

// The two ids differ only in their last word, so a lookup must compare the whole id to tell them
// apart.
const FUID kEffectId(0x11111111, 0x22222222, 0x33333333, 0x44444444);
const FUID kOtherId(0x11111111, 0x22222222, 0x33333333, 0x44444445);

// One record serves both to register the class and as the expected value when it is read back.
PClassInfo2 effectClass() {
    PClassInfo2 info{};
    kEffectId.toTUID(info.cid);
    info.cardinality = PClassInfo::kManyInstances;
    std::strcpy(info.category, kVstAudioEffectClass);
    std::strcpy(info.name, "Test Effect");
    info.classFlags = kDistributable;
    std::strcpy(info.subCategories, "Fx|EQ");
    std::strcpy(info.version, "0.1.0");
    std::strcpy(info.sdkVersion, "VST 3.8.1");
    return info;
}

class FactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        PFactoryInfo vendor{"Test Vendor", "https://example.org", "", PFactoryInfo::kUnicode};
        factory = new CPluginFactory(vendor);
        const PClassInfo2 info = effectClass();
        ASSERT_TRUE(factory->registerClass(&info, CountedEffect::create, &creations));
    }
    void TearDown() override {
        // A test that already released the factory itself sets it to null so it is not released
        // twice.
        if (factory) {
            EXPECT_EQ(factory->release(), 0u);
        }
        EXPECT_EQ(liveObjects, 0);
    }

    CPluginFactory* factory = nullptr;
    int creations = 0;
};

std::u16string wide(const char16* text) { return text; }

TEST_F(FactoryTest, ReportsVendorAndClassInEveryForm) {
    PFactoryInfo vendor{};
    ASSERT_EQ(factory->getFactoryInfo(&vendor), kResultOk);
    EXPECT_STREQ(vendor.vendor, "Test Vendor");
    EXPECT_EQ(vendor.flags, PFactoryInfo::kUnicode);
    ASSERT_EQ(factory->countClasses(), 1);

    const PClassInfo2 expected = effectClass();
    PClassInfo plain{};
    ASSERT_EQ(factory->getClassInfo(0, &plain), kResultOk);
    EXPECT_EQ(std::memcmp(plain.cid, expected.cid, 16), 0);
    EXPECT_STREQ(plain.name, "Test Effect");
    EXPECT_EQ(plain.cardinality, PClassInfo::kManyInstances);

    PClassInfo2 second{};
    ASSERT_EQ(factory->getClassInfo2(0, &second), kResultOk);
    // Comparing the whole struct byte for byte works because both were value-initialised with {},
    // so padding and unused tail bytes are zero in each.
    EXPECT_EQ(std::memcmp(&second, &expected, sizeof second), 0);

    PClassInfoW unicode{};
    ASSERT_EQ(factory->getClassInfoUnicode(0, &unicode), kResultOk);
    EXPECT_EQ(std::memcmp(unicode.cid, expected.cid, 16), 0);
    // In the Unicode form category and subCategories stay narrow, while name, vendor, version and
    // sdkVersion come back as char16 text.
    EXPECT_STREQ(unicode.category, "Audio Module Class");
    EXPECT_EQ(wide(unicode.name), u"Test Effect");
    EXPECT_EQ(unicode.classFlags, 1u);
    EXPECT_STREQ(unicode.subCategories, "Fx|EQ");
    // The record never set a vendor, so the widened vendor is empty.
    EXPECT_EQ(wide(unicode.vendor), u"");
    EXPECT_EQ(wide(unicode.version), u"0.1.0");
    EXPECT_EQ(wide(unicode.sdkVersion), u"VST 3.8.1");

    // Index 1 is past the only class, a negative index is refused too, and so is a null output
    // record.
    EXPECT_EQ(factory->getClassInfo2(1, &second), kInvalidArgument);
    EXPECT_EQ(factory->getClassInfoUnicode(-1, &unicode), kInvalidArgument);
    EXPECT_EQ(factory->getClassInfo(0, nullptr), kInvalidArgument);
}

TEST_F(FactoryTest, CreatesTheClassAsTheAskedInterfaceWithOneReference) {
    TUID cid;
    kEffectId.toTUID(cid);
    void* obj = nullptr;
    ASSERT_EQ(factory->createInstance(cid, Vst::IComponent::iid.bytes, &obj), kResultOk);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(creations, 1);
    auto* component = static_cast<Vst::IComponent*>(obj);
    EXPECT_EQ(component->addRef(), 2u);  // the creation reference is gone, the caller's remains
    EXPECT_EQ(component->release(), 1u);
    EXPECT_EQ(component->release(), 0u);
    EXPECT_EQ(liveObjects, 0);
}

TEST_F(FactoryTest, RefusesAnUnknownClassOrInterface) {
    TUID other;
    kOtherId.toTUID(other);
    // obj starts as a non-null sentinel so the test sees createInstance clear it on failure.
    void* obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory->createInstance(other, Vst::IComponent::iid.bytes, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(creations, 0);

    TUID cid;
    kEffectId.toTUID(cid);
    obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory->createInstance(cid, Vst::IEditController::iid.bytes, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    // The known class was created and then refused for the interface: creations is 1 while
    // liveObjects is 0, so the refused object was released.
    EXPECT_EQ(creations, 1);
    EXPECT_EQ(liveObjects, 0);  // the refused object did not leak
}

TEST_F(FactoryTest, AnswersEveryFactoryInterfaceWithTheSameObject) {
    // Each successful query adds a reference, released in the loop so the count is back at 1
    // afterwards.
    for (const InterfaceId* id : {&FUnknown::iid, &IPluginFactory::iid, &IPluginFactory2::iid, &IPluginFactory3::iid}) {
        void* obj = nullptr;
        ASSERT_EQ(factory->queryInterface(id->bytes, &obj), kResultOk);
        // Every id must yield the pointer as seen through the IPluginFactory3 base.
        EXPECT_EQ(obj, static_cast<IPluginFactory3*>(factory));
        factory->release();
    }
    void* obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory->queryInterface(Vst::IComponent::iid.bytes, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(factory->addRef(), 2u);
    EXPECT_EQ(factory->release(), 1u);
}

TEST_F(FactoryTest, DestructionClearsTheGlobalOnlyForItsOwnFactory) {
    // Points the module global at the fixture's factory; destroying other must leave it there,
    // destroying factory must clear it.
    gPluginFactory = factory;
    CPluginFactory* other = new CPluginFactory(PFactoryInfo{});
    other->release();
    EXPECT_EQ(gPluginFactory, factory);
    factory->release();
    // Nulled so TearDown does not release the factory again.
    factory = nullptr;
    EXPECT_EQ(gPluginFactory, nullptr);
}

TEST_F(FactoryTest, RegistrationNeedsARecordAndACreateFunction) {
    const PClassInfo2 info = effectClass();
    EXPECT_FALSE(factory->registerClass(nullptr, CountedEffect::create, nullptr));
    EXPECT_FALSE(factory->registerClass(&info, nullptr, nullptr));
    // The refused registrations leave the count at the one class from SetUp.
    EXPECT_EQ(factory->countClasses(), 1);
    TUID cid;
    kEffectId.toTUID(cid);
    EXPECT_TRUE(factory->isClassRegistered(cid));
}

}  // namespace
}  // namespace Steinberg
