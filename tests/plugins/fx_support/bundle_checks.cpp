#include "tests/plugins/fx_support/bundle_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "host/factory_listing.h"
#include "host/text.h"

namespace zantrel::test {

using namespace Steinberg;
using namespace Steinberg::Vst;

void expectFactoryRow(const FactoryRow& row) {
    SCOPED_TRACE(row.bundle);
    std::string error;
    auto module = host::Module::load(bundlePath(row.bundle), error);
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
        std::string subCategories;
        uint32_t classFlags;
        std::array<uint8_t, 16> cid;
    } expected[2] = {
        {row.name, "Audio Module Class", row.subCategories, 1u, classIdBytes(row.processorWords)},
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

void expectOnlyMonoOrStereoPairs(host::PluginInstance& plugin) {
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
        ASSERT_TRUE(plugin.setMainChannels(channels)) << channels;
        for (const Offer& offer : refused) {
            auto ins = offer.ins;
            auto outs = offer.outs;
            EXPECT_EQ(plugin.processor()->setBusArrangements(ins.data(), static_cast<int32>(ins.size()), outs.data(),
                                                             static_cast<int32>(outs.size())),
                      kResultFalse)
                << offer.name;
            EXPECT_EQ(plugin.busChannels(kInput, 0), channels) << offer.name;
            EXPECT_EQ(plugin.busChannels(kOutput, 0), channels) << offer.name;
        }
    }
    SpeakerArrangement stereo[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
    EXPECT_EQ(plugin.processor()->setBusArrangements(&stereo[0], 1, &stereo[1], 1), kResultTrue);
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

std::vector<CorruptState> corruptStates(const std::vector<double>& values, const std::vector<size_t>& slots) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const Bytes good = stateBytes(values);
    auto cut = [&](size_t bytes) { return Bytes(good.begin(), good.begin() + static_cast<long>(bytes)); };
    std::vector<CorruptState> list = {
        {"empty", {}},
        {"3 bytes", cut(3)},
        {"version only", cut(4)},
        {std::to_string(good.size() - 1) + " bytes", cut(good.size() - 1)},
        {std::to_string(good.size() - 8) + " bytes", cut(good.size() - 8)},
        {"version 0", stateBytes(values, 0)},
        {"version 2", stateBytes(values, 2)},
        {"version 0x100", stateBytes(values, 0x100)},
    };
    for (size_t slot : slots) {
        for (double bad : {kNaN, kInf, -kInf}) {
            std::vector<double> spoiled = values;
            spoiled[slot] = bad;
            list.push_back({"slot " + std::to_string(slot) + " holds " + std::to_string(bad), stateBytes(spoiled)});
        }
    }
    return list;
}

std::vector<double> fallingMeterValues(double start) {
    std::vector<double> sent;
    double last = start;
    for (double next = 0.82 * last; std::fabs(next - last) >= 0.002; next = 0.82 * last) {
        sent.push_back(next);
        last = next;
    }
    return sent;
}

}  // namespace zantrel::test
