// Each build's factory as a host lists it: vendor, the two classes in order
// and every field of their records, in the 8-bit and the UTF-16 view.

#include <gtest/gtest.h>

#include <cstring>

#include "tests/plugins/fx_support/fx_bundle.h"
#include "tests/support/bundle_checks.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;

class FxFactoryListing : public testing::TestWithParam<FxBuild> {};

TEST_P(FxFactoryListing, ShowsTheBuildsRow) {
    const FxBuild& build = GetParam();
    expectFactoryRow(build.bundle,
                     {build.name, build.subCategories, "0.1.0", build.processorWords, build.controllerWords});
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
