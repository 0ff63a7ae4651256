/*
 * Checks that listFactory reads a factory's vendor and its class records, taking the richest
 * record type the factory offers. A parameterised test drives LevelFactory at levels 1 to 3. That
 * factory gives a different class name in each record type, so the result shows which record was
 * read. A second test loads an installed third-party bundle and compares its 8-bit and UTF-16
 * records class by class.
 */
#include "host/factory_listing.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/module.h"
#include "host/ref.h"
#include "host/text.h"

namespace zantrel::host {
namespace {

// A factory that offers only the interfaces up to `level` (1, 2 or 3) and
// one class, with different names in its 8-bit and UTF-16 records so the
// test sees which record was read.
class LevelFactory : public IPluginFactory3 {
public:
    explicit LevelFactory(int level) : level_(level) {}

    // Answers only for the factory interfaces up to level_; a refusal also clears *obj.
    tresult queryInterface(const TUID iid, void** obj) override {
        const bool ok = iidEqual(iid, FUnknown::iid) || iidEqual(iid, IPluginFactory::iid) ||
                        (level_ >= 2 && iidEqual(iid, IPluginFactory2::iid)) ||
                        (level_ >= 3 && iidEqual(iid, IPluginFactory3::iid));
        *obj = ok ? this : nullptr;
        return ok ? kResultOk : kResultFalse;  // some factories answer a refusal this way
    }
    // The counts are fixed at 1 because the factory lives on the test's stack and must never
    // delete itself.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    tresult getFactoryInfo(PFactoryInfo* info) override {
        std::memset(info, 0, sizeof *info);
        std::strcpy(info->vendor, "Factory Vendor");
        // Only the vendor and the Unicode flag are set; every other field stays zero from the
        // memset.
        info->flags = PFactoryInfo::kUnicode;
        return kResultOk;
    }
    int32 countClasses() override { return 1; }
    tresult getClassInfo(int32 index, PClassInfo* info) override {
        if (index != 0) return kInvalidArgument;
        std::memset(info, 0, sizeof *info);
        // All three record types report the same 16 cid bytes, so cidHex is the same whichever
        // record listFactory took.
        std::memcpy(info->cid, "0123456789abcdef", 16);
        info->cardinality = PClassInfo::kManyInstances;
        std::strcpy(info->category, kVstAudioEffectClass);
        std::strcpy(info->name, "Plain");
        return kResultOk;
    }
    tresult createInstance(FIDString, FIDString, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    tresult getClassInfo2(int32 index, PClassInfo2* info) override {
        if (index != 0) return kInvalidArgument;
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->cid, "0123456789abcdef", 16);
        std::strcpy(info->category, kVstAudioEffectClass);
        std::strcpy(info->name, "Eight");
        std::strcpy(info->subCategories, "Fx|EQ");
        std::strcpy(info->version, "1.2.3");
        info->classFlags = kDistributable;
        return kResultOk;
    }
    tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override {
        if (index != 0) return kInvalidArgument;
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->cid, "0123456789abcdef", 16);
        std::strcpy(info->category, kVstAudioEffectClass);
        copyToUtf16("Wide", info->name, PClassInfoW::kNameSize);
        // Only this record carries a class vendor of its own; at levels 1 and 2 the expected
        // vendor is the factory's, as the cases below show.
        copyToUtf16("Class Vendor", info->vendor, PClassInfoW::kVendorSize);
        std::strcpy(info->subCategories, "Fx|EQ");
        return kResultOk;
    }
    tresult setHostContext(FUnknown*) override { return kResultOk; }

private:
    int level_;
};

struct LevelCase {
    int level;
    // The record level, 1 to 3, that listFactory is expected to have used.
    int source;
    const char* name;
    const char* vendor;
};

// Gives gtest a short name for each case in failure output instead of a byte dump.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << "level " << c.level; }

class FactoryListingLevels : public testing::TestWithParam<LevelCase> {};

TEST_P(FactoryListingLevels, ReadsTheRichestRecordOffered) {
    LevelFactory factory(GetParam().level);
    const FactoryListing listing = listFactory(&factory);
    EXPECT_EQ(listing.vendor(), "Factory Vendor");
    ASSERT_EQ(listing.classes.size(), 1u);
    const ClassEntry& c = listing.classes[0];
    EXPECT_EQ(c.source, GetParam().source);
    EXPECT_EQ(c.name, GetParam().name);
    EXPECT_EQ(c.vendor, GetParam().vendor);
    // Two hex digits per cid byte, so 16 bytes give 32 digits.
    EXPECT_EQ(c.cidHex, "30313233343536373839616263646566");
    // hasInfoW follows whether the factory offered the UTF-16 record; hasInfo holds at every
    // level.
    EXPECT_EQ(c.hasInfoW, GetParam().level >= 3);
    EXPECT_TRUE(c.hasInfo);
    // find gives the index of a class in the given category, or -1 when no class has that
    // category.
    EXPECT_EQ(listing.find(kVstAudioEffectClass), 0);
    EXPECT_EQ(listing.find(kVstComponentControllerClass), -1);
}

INSTANTIATE_TEST_SUITE_P(Levels, FactoryListingLevels,
                         testing::Values(LevelCase{1, 1, "Plain", "Factory Vendor"},
                                         LevelCase{2, 2, "Eight", "Factory Vendor"},
                                         LevelCase{3, 3, "Wide", "Class Vendor"}));

TEST(FactoryListing, ReadsAThirdPartyFactoryInBothViews) {
    std::string error;
    // Needs the bundle installed at this system path; when it is absent the test fails with the
    // loader's error.
    auto module = Module::load("/usr/lib/vst3/ZamComp.vst3", error);
    ASSERT_NE(module, nullptr) << error;
    const FactoryListing listing = listFactory(module->factory());
    EXPECT_EQ(listing.vendor(), "Damien Zammit");
    // One processor class and one controller class, both found by category below.
    ASSERT_EQ(listing.classes.size(), 2u);
    const int processor = listing.find(kVstAudioEffectClass);
    const int controller = listing.find(kVstComponentControllerClass);
    ASSERT_GE(processor, 0);
    ASSERT_GE(controller, 0);
    for (const ClassEntry& c : listing.classes) {
        ASSERT_TRUE(c.hasInfo && c.hasInfoW) << c.name;
        // The two views describe the same class.
        EXPECT_EQ(fromField(c.info.name, PClassInfo2::kNameSize), fromUtf16(c.infoW.name, PClassInfoW::kNameSize));
        // The cid bytes must also agree between the two records.
        EXPECT_EQ(std::memcmp(c.info.cid, c.infoW.cid, 16), 0);
        EXPECT_EQ(c.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ(c.cidHex.size(), 32u);
    }
    EXPECT_EQ(listing.classes[static_cast<size_t>(processor)].name, "ZamComp");
    // rfind(prefix, 0) == 0 checks that subCategories starts with this prefix.
    EXPECT_EQ(listing.classes[static_cast<size_t>(processor)].subCategories.rfind("Fx|Dynamics", 0), 0u);
    // The two classes must have different cids.
    EXPECT_NE(listing.classes[0].cidHex, listing.classes[1].cidHex);
}

}  // namespace
}  // namespace zantrel::host
