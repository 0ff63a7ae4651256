#include "tests/support/bundle_checks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/factory_listing.h"
#include "host/text.h"
#include "tests/support/voice_sample.h"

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
        {row.name, "Audio Module Class", row.subCategories.c_str(), 1u, classIdBytes(row.processorWords)},
        {row.name + " Controller", "Component Controller Class", "", 0u, classIdBytes(row.controllerWords)},
    };
    for (size_t i = 0; i < 2; ++i) {
        const host::ClassEntry& c = listing.classes[i];
        SCOPED_TRACE(expected[i].name);
        ASSERT_EQ(c.source, 3);  // the Unicode record answered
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
    const Offer refused[] = {
        {"mono in, stereo out", {SpeakerArr::kMono}, {SpeakerArr::kStereo}},
        {"stereo in, mono out", {SpeakerArr::kStereo}, {SpeakerArr::kMono}},
        {"5.1 on both sides", {kFivePointOne}, {kFivePointOne}},
        {"two input buses", {SpeakerArr::kStereo, SpeakerArr::kStereo}, {SpeakerArr::kStereo}},
        {"two output buses", {SpeakerArr::kMono}, {SpeakerArr::kMono, SpeakerArr::kMono}},
        {"no buses", {}, {}},
        {"empty arrangements", {SpeakerArr::kEmpty}, {SpeakerArr::kEmpty}},
    };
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
    SpeakerArrangement stereo[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
    EXPECT_EQ(s->processor()->setBusArrangements(&stereo[0], 1, &stereo[1], 1), kResultTrue);
}

void expectOnly32BitSamples(BundleSession& s) {
    EXPECT_EQ(s->processor()->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(s->processor()->canProcessSampleSize(kSample64), kResultFalse);
    EXPECT_EQ(s->processor()->canProcessSampleSize(2), kResultFalse);
    EXPECT_EQ(s->setupProcessing(48000.0, 512, kSample64), kResultFalse);
    EXPECT_EQ(s->setupProcessing(48000.0, 512, kSample32), kResultOk);
}

void expectVocalAudioBuses(const host::PluginInstance& plugin, const std::string& outputBusName) {
    const auto ins = plugin.buses(kAudio, kInput);
    const auto outs = plugin.buses(kAudio, kOutput);
    ASSERT_EQ(ins.size(), 1u);
    ASSERT_EQ(outs.size(), 1u);
    EXPECT_EQ(ins[0].name, "Vocal input");
    EXPECT_EQ(outs[0].name, outputBusName);
    for (const auto& bus : {ins[0], outs[0]}) {
        EXPECT_EQ(bus.channelCount, 2);
        EXPECT_EQ(bus.busType, kMain);
        EXPECT_EQ(bus.flags, static_cast<uint32>(BusInfo::kDefaultActive));
    }
}

void expectVocalBuses(std::string_view bundle, const std::string& outputBusName) {
    BundleSession s = createSession(bundle);
    ASSERT_TRUE(s);
    expectVocalAudioBuses(*s.plugin, outputBusName);
    EXPECT_TRUE(s->buses(kEvent, kInput).empty());
    EXPECT_TRUE(s->buses(kEvent, kOutput).empty());
    expectOnlyMatchingMonoOrStereoPairs(s);
    expectOnly32BitSamples(s);
}

void expectParameters(const host::PluginInstance& plugin, const std::vector<ParameterRow>& rows) {
    const std::vector<host::ParameterDescription> listed = plugin.parameters();
    ASSERT_EQ(listed.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const host::ParameterDescription& p = listed[i];
        SCOPED_TRACE(rows[i].title);
        EXPECT_EQ(p.id, i);
        EXPECT_EQ(p.title, rows[i].title);
        EXPECT_EQ(p.shortTitle, "");
        EXPECT_EQ(p.units, rows[i].units);
        EXPECT_EQ(p.stepCount, rows[i].steps);
        EXPECT_EQ(p.defaultValue, rows[i].defaultValue);
        EXPECT_EQ(p.flags, rows[i].flags);
        EXPECT_EQ(p.unitId, 0);
    }
}

void expectValueTexts(const host::PluginInstance& plugin, std::span<const ShowCase> cases) {
    for (const ShowCase& c : cases) {
        EXPECT_EQ(plugin.valueToString(c.id, c.normalized).value_or("<refused>"), c.text ? c.text : "<refused>")
            << "ID " << c.id << " at " << c.normalized;
    }
}

void expectTypedValues(const host::PluginInstance& plugin, std::span<const TypeCase> cases) {
    for (const TypeCase& c : cases) {
        const std::optional<double> got = plugin.stringToValue(c.id, c.text);
        ASSERT_EQ(got.has_value(), c.normalized.has_value()) << "ID " << c.id << " \"" << c.text << '"';
        if (got) {
            EXPECT_EQ(*got, *c.normalized) << "ID " << c.id << " \"" << c.text << '"';
        }
    }
}

void PrintTo(const Interruption& i, std::ostream* os) { *os << i.name; }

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
            ProcessSetup wide{kRealtime, kSample64, maxBlock, between.restartRate};
            EXPECT_EQ(s->processor()->setupProcessing(wide), between.answer);
            break;
        }
    }
}

InterruptedRun expectRestartOnlyWhereDue(std::string_view bundle, const Interruption& between) {
    constexpr double kRate = 48000.0;
    constexpr int32 kBlock = 512;
    constexpr size_t kFirst = 19200;  // 0.4 s of voice
    constexpr size_t kGap = 4800;     // then 0.1 s of silence, then voice again
    constexpr size_t kSecond = 14400;
    const Channels voice = stereoVoice(kRate);
    EXPECT_GE(voice[0].size(), kFirst + kSecond);
    Channels first(2);
    Channels second(2);
    for (size_t c = 0; c < 2; ++c) {
        first[c].assign(voice[c].begin(), voice[c].begin() + kFirst);
        second[c].assign(kGap, 0.0f);
        second[c].insert(second[c].end(), voice[c].begin() + kFirst, voice[c].begin() + kFirst + kSecond);
    }

    InterruptedRun run;
    BundleSession s = openSession(bundle, kRate, 2, kBlock);
    BundleSession uninterrupted = openSession(bundle, kRate, 2, kBlock);
    BundleSession fresh = openSession(bundle, between.restarts ? between.restartRate : kRate, 2, kBlock);
    if (!s || !uninterrupted || !fresh) return run;
    EXPECT_FALSE(render(*s.plugin, first, kBlock).empty());
    interrupt(s, between, kBlock);
    run.after = render(*s.plugin, second, kBlock);
    EXPECT_FALSE(run.after.empty());
    EXPECT_TRUE(allFinite(run.after));
    render(*uninterrupted.plugin, first, kBlock);
    run.continued = render(*uninterrupted.plugin, second, kBlock);
    run.restarted = render(*fresh.plugin, second, kBlock);
    EXPECT_EQ(firstDifference(run.after, between.restarts ? run.restarted : run.continued), -1);
    return run;
}

}  // namespace zantrel::test
