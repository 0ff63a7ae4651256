// Each build's factory as a host lists it: vendor, the two classes in order
// and every field of their records, in the 8-bit and the UTF-16 view.

#include <gtest/gtest.h>

#include <cstring>

#include "host/factory_listing.h"
#include "host/text.h"
#include "tests/plugins/fx_support/fx_bundle.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;

class FxFactoryListing : public testing::TestWithParam<FxBuild> {};

TEST_P(FxFactoryListing, ShowsTheBuildsRow) {
    const FxBuild& build = GetParam();
    std::string error;
    auto module = host::Module::load(fxBundlePath(build), error);
    ASSERT_NE(module, nullptr) << error;
    const host::FactoryListing listing = host::listFactory(module->factory());
    EXPECT_STREQ(listing.factory.vendor, "Orvelle Media");
    EXPECT_STREQ(listing.factory.email, "");
    EXPECT_EQ(std::strncmp(listing.factory.url, "https://", 8), 0) << listing.factory.url;
    EXPECT_EQ(listing.factory.flags, PFactoryInfo::kUnicode);
    ASSERT_EQ(listing.classes.size(), 2u);

    const struct {
        std::string name;
        const char* category;
        const char* subCategories;
        uint32_t classFlags;
        std::array<uint8_t, 16> cid;
    } expected[2] = {
        {build.name, "Audio Module Class", build.subCategories, 1u, classIdBytes(build.processorWords)},
        {std::string(build.name) + " Controller", "Component Controller Class", "", 0u,
         classIdBytes(build.controllerWords)},
    };
    for (size_t i = 0; i < 2; ++i) {
        const host::ClassEntry& c = listing.classes[i];
        SCOPED_TRACE(expected[i].name);
        ASSERT_EQ(c.source, 3);  // the Unicode record answered
        ASSERT_TRUE(c.hasInfo && c.hasInfoW);
        EXPECT_EQ(c.name, expected[i].name);
        EXPECT_EQ(c.category, expected[i].category);
        EXPECT_EQ(c.subCategories, expected[i].subCategories);
        EXPECT_EQ(c.version, "0.1.0");
        EXPECT_EQ(c.sdkVersion, "VST 3.8.1");
        EXPECT_EQ(c.cardinality, 0x7FFFFFFF);
        EXPECT_EQ(c.classFlags, expected[i].classFlags);
        EXPECT_EQ(std::memcmp(c.cid, expected[i].cid.data(), 16), 0) << c.cidHex;
        // Neither class names a vendor of its own; both views agree.
        EXPECT_EQ(host::fromUtf16(c.infoW.vendor, PClassInfoW::kVendorSize), "");
        EXPECT_STREQ(c.info.vendor, "");
        EXPECT_STREQ(c.info.name, expected[i].name.c_str());
        EXPECT_STREQ(c.info.sdkVersion, "VST 3.8.1");
        EXPECT_EQ(std::memcmp(c.info.cid, c.infoW.cid, 16), 0);
    }
    EXPECT_EQ(listing.find("Audio Module Class"), 0);
    EXPECT_EQ(listing.find("Component Controller Class"), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, FxFactoryListing, testing::ValuesIn(kFxBuilds),
                         [](const auto& info) { return std::string(info.param.bundle); });

// The byte order of the published ID, with its zero bytes in place.
TEST(FxFactoryListing, ClassIdBytesKeepWordAndByteOrder) {
    const auto harmony = classIdBytes(fxBuild(FxKind::harmony).processorWords);
    const uint8_t harmonyBytes[16] = {0xA9, 0x79, 0xB2, 0x0A, 0x5C, 0xCE, 0x4B, 0x4F,
                                      0x8B, 0x80, 0xF8, 0x27, 0x99, 0x5F, 0xB3, 0x6A};
    EXPECT_EQ(std::memcmp(harmony.data(), harmonyBytes, 16), 0);
    const auto compressor = classIdBytes(fxBuild(FxKind::compressor).controllerWords);
    EXPECT_EQ(compressor[8], 0x99);
    EXPECT_EQ(compressor[9], 0x7F);
    EXPECT_EQ(compressor[10], 0x00);
    EXPECT_EQ(compressor[11], 0x09);
}

}  // namespace
}  // namespace zantrel::test
