/*
 * Checks a bundle through the VST3 interfaces: its factory listing read from the built module, the
 * bus arrangements and sample sizes its processor accepts, and calls made between processing
 * blocks. expectFactoryRow compares both listed classes field by field with a row, and interrupt
 * dispatches one row of kInterruptions.
 */
#include "tests/support/bundle_checks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/factory_listing.h"
#include "host/text.h"

namespace zantrel::test {

using namespace Steinberg;
using namespace Steinberg::Vst;

void expectFactoryRow(std::string_view bundle, const FactoryRow& row) {
    std::string error;
    auto module = host::Module::load(builtBundlePath(bundle), error);
    ASSERT_NE(module, nullptr) << error;
    const host::FactoryListing listing = host::listFactory(module->factory());
    EXPECT_STREQ(listing.factory.vendor, "Orvelle Media");
    EXPECT_STREQ(listing.factory.email, "");
    // Only the scheme prefix of the URL is checked, so the rest may vary.
    EXPECT_EQ(std::strncmp(listing.factory.url, "https://", 8), 0) << listing.factory.url;
    EXPECT_EQ(listing.factory.flags, PFactoryInfo::kUnicode);
    // The expected table and the find checks below assume exactly two classes, the processor first
    // and the controller second.
    ASSERT_EQ(listing.classes.size(), 2u);

    // The controller's name is the row name with " Controller" appended; only the processor has
    // sub-categories and class flag 1.
    const struct {
        std::string name;
        const char* category;
        const char* subCategories;
        uint32_t classFlags;
        std::array<uint8_t, 16> cid;
    } expected[2] = {
        {row.name, "Audio Module Class", row.subCategories.c_str(), 1u, classIdBytes(row.processorWords)},
        {row.name + " Controller", "Component Controller Class", "", 0u, classIdBytes(row.controllerWords)},
    };
    for (size_t i = 0; i < 2; ++i) {
        const host::ClassEntry& c = listing.classes[i];
        SCOPED_TRACE(expected[i].name);
        ASSERT_EQ(c.source, 3);  // the Unicode record answered
        // Both the plain and wide info records must exist, since later checks require them to
        // agree on vendor and class ID.
        ASSERT_TRUE(c.hasInfo && c.hasInfoW);
        EXPECT_EQ(c.name, expected[i].name);
        EXPECT_EQ(c.category, expected[i].category);
        EXPECT_EQ(c.subCategories, expected[i].subCategories);
        EXPECT_EQ(c.version, row.version);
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

void expectOnlyMatchingMonoOrStereoPairs(BundleSession& s) {
    constexpr SpeakerArrangement kFivePointOne = 0x3F;
    struct Offer {
        const char* name;
        std::vector<SpeakerArrangement> ins;
        std::vector<SpeakerArrangement> outs;
    };
    // Each refused offer must leave the current layout in place, which the bus channel checks
    // after it confirm.
    const Offer refused[] = {
        {"mono in, stereo out", {SpeakerArr::kMono}, {SpeakerArr::kStereo}},
        {"stereo in, mono out", {SpeakerArr::kStereo}, {SpeakerArr::kMono}},
        {"5.1 on both sides", {kFivePointOne}, {kFivePointOne}},
        {"two input buses", {SpeakerArr::kStereo, SpeakerArr::kStereo}, {SpeakerArr::kStereo}},
        {"two output buses", {SpeakerArr::kMono}, {SpeakerArr::kMono, SpeakerArr::kMono}},
        {"no buses", {}, {}},
        {"empty arrangements", {SpeakerArr::kEmpty}, {SpeakerArr::kEmpty}},
    };
    // Running under mono and then stereo shows a refusal resets neither current layout.
    for (int32 channels : {1, 2}) {
        ASSERT_TRUE(s->setMainChannels(channels)) << channels;
        for (const Offer& offer : refused) {
            auto ins = offer.ins;
            auto outs = offer.outs;
            EXPECT_EQ(s->processor()->setBusArrangements(ins.data(), static_cast<int32>(ins.size()), outs.data(),
                                                         static_cast<int32>(outs.size())),
                      kResultFalse)
                << offer.name;
            EXPECT_EQ(s->busChannels(kInput, 0), channels) << offer.name;
            EXPECT_EQ(s->busChannels(kOutput, 0), channels) << offer.name;
        }
    }
    // A matching stereo pair, offered last, shows the refusals came from the offers and not from a
    // processor that refuses everything.
    SpeakerArrangement stereo[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
    EXPECT_EQ(s->processor()->setBusArrangements(&stereo[0], 1, &stereo[1], 1), kResultTrue);
}

void expectOnly32BitSamples(BundleSession& s) {
    EXPECT_EQ(s->processor()->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(s->processor()->canProcessSampleSize(kSample64), kResultFalse);
    EXPECT_EQ(s->processor()->canProcessSampleSize(2), kResultFalse);
    // The 64-bit setup is refused before the 32-bit one is accepted, so the session ends set up
    // for 32-bit samples.
    EXPECT_EQ(s->setupProcessing(48000.0, 512, kSample64), kResultFalse);
    EXPECT_EQ(s->setupProcessing(48000.0, 512, kSample32), kResultOk);
}

void PrintTo(const Interruption& i, std::ostream* os) { *os << i.name; }

// Each row names the call to make between blocks and the answer it must get; the two 64-bit rows
// ask for a setup at the rate in their last field.
const Interruption kInterruptions[4] = {
    {"ProcessingOff", Between::processingOff, kNotImplemented, false, 0.0},
    {"ProcessingOn", Between::processingOn, kNotImplemented, true, 48000.0},
    {"Refused64Bit", Between::refused64Bit, kResultFalse, true, 48000.0},
    {"Refused64BitAt96k", Between::refused64BitAt96k, kResultFalse, true, 96000.0},
};

void interrupt(BundleSession& s, const Interruption& between, int32_t maxBlock) {
    switch (between.call) {
        case Between::processingOff: EXPECT_EQ(s->processor()->setProcessing(0), between.answer); break;
        case Between::processingOn: EXPECT_EQ(s->processor()->setProcessing(1), between.answer); break;
        case Between::refused64Bit:
        case Between::refused64BitAt96k: {
            // A realtime 64-bit setup with the caller's maximum block and the row's rate; only its
            // answer is checked here.
            ProcessSetup wide{kRealtime, kSample64, maxBlock, between.restartRate};
            EXPECT_EQ(s->processor()->setupProcessing(wide), between.answer);
            break;
        }
    }
}

}  // namespace zantrel::test
