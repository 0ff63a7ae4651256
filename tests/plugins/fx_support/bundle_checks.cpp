/*
 * Shared expectations that each effect bundle's tests run: the factory listing, bus and
 * sample-size negotiation, reset on restarting processing, parameter listing and value texts,
 * saved-state layout and output meters. The state checks take stateBytes to write a 4-byte header
 * and then one 8-byte double per slot. expectFreshState, corruptStates and
 * expectFailedWritesKeepWhatWasWritten all count bytes that way. The meter helpers share one
 * model: a peak maps to a 0..1 value, an unfed meter falls to 0.82 of its last sent value, and a
 * meter is sent only when it moves by at least 0.002.
 */
#include "tests/plugins/fx_support/bundle_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "host/factory_listing.h"
#include "host/memory_stream.h"
#include "host/text.h"
#include "tests/plugins/fx_support/voice_sample.h"

namespace zantrel::test {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Requires exactly two classes, the processor first and its controller second, whose narrow and
// Unicode records agree on name, vendor, SDK string and class ID.
void expectFactoryRow(const FactoryRow& row) {
    SCOPED_TRACE(row.bundle);
    std::string error;
    auto module = host::Module::load(bundlePath(row.bundle), error);
    ASSERT_NE(module, nullptr) << error;
    const host::FactoryListing listing = host::listFactory(module->factory());
    EXPECT_STREQ(listing.factory.vendor, "Orvelle Media");
    EXPECT_STREQ(listing.factory.email, "");
    // Only the first 8 characters are compared, so any https address passes.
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
    // The processor category must resolve to entry 0 and the controller category to entry 1.
    EXPECT_EQ(listing.find("Audio Module Class"), 0);
    EXPECT_EQ(listing.find("Component Controller Class"), 1);
}

// With mono and then stereo main buses, every offer in the table must be refused. Each refusal
// must leave both main buses at the count set beforehand, so a refused offer never half-applies.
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
    // The loop ends on stereo buses, so this accepts the arrangement already in place; each
    // pointer acts as a one-element array.
    SpeakerArrangement stereo[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
    EXPECT_EQ(plugin.processor()->setBusArrangements(&stereo[0], 1, &stereo[1], 1), kResultTrue);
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

// Both the unknown size value 2 and 64-bit are refused. The failed 64-bit setup comes before the
// 32-bit one, so the plugin ends up set up for 32-bit.
void expectOnly32BitSamples(host::PluginInstance& plugin) {
    EXPECT_EQ(plugin.processor()->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(plugin.processor()->canProcessSampleSize(kSample64), kResultFalse);
    EXPECT_EQ(plugin.processor()->canProcessSampleSize(2), kResultFalse);
    EXPECT_EQ(plugin.setupProcessing(48000.0, 512, kSample64), kResultFalse);
    EXPECT_EQ(plugin.setupProcessing(48000.0, 512, kSample32), kResultOk);
}

// Event buses must be absent on both sides, on top of the audio bus, arrangement and sample-size
// checks.
void expectVocalBuses(std::string_view bundle, const std::string& outputBusName) {
    BundleSession s = createBundle(bundle);
    ASSERT_TRUE(s);
    expectVocalAudioBuses(*s.plugin, outputBusName);
    EXPECT_TRUE(s->buses(kEvent, kInput).empty());
    EXPECT_TRUE(s->buses(kEvent, kOutput).empty());
    expectOnlyMonoOrStereoPairs(*s.plugin);
    expectOnly32BitSamples(*s.plugin);
}

// Four sessions: three render the first half of the voice, and fresh renders nothing before the
// second half. restarted gets setProcessing(1) and must then render the second half exactly like
// fresh. paused gets setProcessing(0) and must match running, which is never told anything. Both
// calls must return kNotImplemented yet still act.
void expectStartingProcessingResets(std::string_view bundle) {
    constexpr double kRate = 48000.0;
    // 24000 frames splits the voice at half a second at 48 kHz.
    constexpr long kSplit = 24000;
    const Channels voice = stereoVoice(kRate);
    Channels first;
    Channels second;
    for (const std::vector<float>& channel : voice) {
        first.emplace_back(channel.begin(), channel.begin() + kSplit);
        second.emplace_back(channel.begin() + kSplit, channel.end());
    }
    BundleSession fresh = openBundle(bundle, kRate, 2, 512);
    BundleSession restarted = openBundle(bundle, kRate, 2, 512);
    BundleSession paused = openBundle(bundle, kRate, 2, 512);
    BundleSession running = openBundle(bundle, kRate, 2, 512);
    ASSERT_TRUE(fresh && restarted && paused && running);
    for (BundleSession* s : {&restarted, &paused, &running}) ASSERT_FALSE(render(*s->plugin, first, 512).empty());
    EXPECT_EQ(restarted->processor()->setProcessing(1), kNotImplemented);
    EXPECT_EQ(paused->processor()->setProcessing(0), kNotImplemented);
    const Channels afterRestart = render(*restarted.plugin, second, 512);
    EXPECT_EQ(firstDifference(afterRestart, render(*fresh.plugin, second, 512)), -1);
    const Channels continued = render(*running.plugin, second, 512);
    EXPECT_EQ(firstDifference(render(*paused.plugin, second, 512), continued), -1);
    // This shows the first half leaves lasting state, so the restart comparison above is not
    // trivially met.
    EXPECT_NE(firstDifference(afterRestart, continued), -1);
}

// Listed parameters must be in ID order with ID equal to index, an empty short title and unit 0.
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

// A case with a null text expects the value to be refused; value_or maps a refusal to the same
// placeholder, so both sides compare as text.
void expectValueTexts(const host::PluginInstance& plugin, std::span<const ShowCase> cases) {
    for (const ShowCase& c : cases) {
        EXPECT_EQ(plugin.valueToString(c.id, c.normalized).value_or("<refused>"), c.text ? c.text : "<refused>")
            << "ID " << c.id << " at " << c.normalized;
    }
}

void expectTypedValues(const host::PluginInstance& plugin, std::span<const TypeCase> cases) {
    for (const TypeCase& c : cases) {
        const std::optional<double> got = plugin.stringToValue(c.id, c.text);
        // Whether a value came back must agree first; the value is compared exactly only when one
        // did.
        ASSERT_EQ(got.has_value(), c.normalized.has_value()) << "ID " << c.id << " \"" << c.text << '"';
        if (got) {
            EXPECT_EQ(*got, *c.normalized) << "ID " << c.id << " \"" << c.text << '"';
        }
    }
}

// cut(n) keeps the first n bytes of a good state: empty, shorter than the header, the header
// alone, one byte short and one whole slot short. With 8 values the good state is 4 + 64 = 68
// bytes, giving 67- and 60-byte entries. Versions 0, 2 and 0x100 follow.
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
    // Each listed slot is then spoiled in turn with NaN, +inf and -inf, three entries per slot.
    for (size_t slot : slots) {
        for (double bad : {kNaN, kInf, -kInf}) {
            std::vector<double> spoiled = values;
            spoiled[slot] = bad;
            list.push_back({"slot " + std::to_string(slot) + " holds " + std::to_string(bad), stateBytes(spoiled)});
        }
    }
    return list;
}

// A fresh processor saves the header plus one double per default, byte for byte as stateBytes
// writes them, and its controller starts on the same defaults.
void expectFreshState(std::string_view bundle, const std::vector<double>& defaults) {
    BundleSession s = createBundle(bundle);
    ASSERT_TRUE(s);
    const auto saved = s->saveState();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), 4 + 8 * defaults.size());
    EXPECT_EQ(*saved, stateBytes(defaults));
    for (size_t id = 0; id < defaults.size(); ++id) {
        EXPECT_EQ(s.controllerValue(static_cast<ParamID>(id)), defaults[id]) << id;
    }
}

// values may be shorter than the parameter list; parameters past its end must keep their own
// defaults after the restore.
void expectStateSurvivesARestore(std::string_view bundle, const std::vector<double>& values) {
    SCOPED_TRACE(bundle);
    BundleSession first = setUpBundle(bundle);
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->restoreState(stateBytes(values)));
    const auto saved = first->saveState();
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, stateBytes(values));

    BundleSession second = setUpBundle(bundle);
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->restoreState(*saved));
    EXPECT_EQ(*second->saveState(), *saved);
    EXPECT_EQ(second.controllerValues(), first.controllerValues());
    for (const host::ParameterDescription& p : second->parameters()) {
        const bool stored = p.id < values.size();
        EXPECT_EQ(second.controllerValue(p.id), stored ? values[p.id] : p.defaultValue) << p.id;
    }
}

// held is restored first, so refusal is checked against a non-default state. Null streams and
// every corrupt stream must be refused by processor and controller alike. After each refusal the
// saved bytes and controller values must be exactly as before.
void expectCorruptStatesRefused(std::string_view bundle, const std::vector<double>& held,
                                const std::vector<double>& values, const std::vector<size_t>& slots) {
    BundleSession s = setUpBundle(bundle);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->restoreState(stateBytes(held)));
    const Bytes before = *s->saveState();
    const std::vector<double> controllerBefore = s.controllerValues();
    EXPECT_EQ(s->component()->setState(nullptr), kResultFalse);
    EXPECT_EQ(s->controller()->setComponentState(nullptr), kResultFalse);
    for (const CorruptState& r : corruptStates(values, slots)) {
        SCOPED_TRACE(std::string(bundle) + ": " + r.what);
        EXPECT_EQ(s.setProcessorState(r.bytes), kResultFalse);
        EXPECT_EQ(s.setControllerState(r.bytes), kResultFalse);
        EXPECT_EQ(*s->saveState(), before);
        EXPECT_EQ(s.controllerValues(), controllerBefore);
    }
}

namespace {

// Accepts a write only while the running total stays within capacity; a write that would cross it
// stores nothing and reports 0 bytes written, so the stream only ever holds whole writes.
class FullStream : public host::MemoryStream {
public:
    explicit FullStream(size_t capacity) : capacity_(capacity) {}
    tresult write(void* buffer, int32 numBytes, int32* written) override {
        if (bytes().size() + static_cast<size_t>(numBytes) > capacity_) {
            if (written != nullptr) *written = 0;
            return kResultFalse;
        }
        return host::MemoryStream::write(buffer, numBytes, written);
    }

private:
    size_t capacity_;
};

}  // namespace

// Every capacity short of the whole state must make getState fail, yet keep each whole write made
// before the failure.
void expectFailedWritesKeepWhatWasWritten(std::string_view bundle) {
    BundleSession s = setUpBundle(bundle);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->component()->getState(nullptr), kResultFalse);
    const Bytes whole = *s->saveState();
    for (size_t capacity : {size_t{0}, size_t{3}, size_t{20}, whole.size() - 1}) {
        auto stream = host::make<FullStream>(capacity);
        EXPECT_EQ(s->component()->getState(stream.get()), kResultFalse) << capacity;
        // The expectation assumes the header goes out as one 4-byte write and each slot as one
        // 8-byte write. Capacity 3 keeps nothing, and capacity 20 keeps 4 + 16/8*8 = 20 bytes.
        // Capacity 67 of a 68-byte state keeps 4 + 63/8*8 = 60 bytes.
        const size_t kept = capacity < 4 ? 0 : 4 + (capacity - 4) / 8 * 8;
        EXPECT_EQ(stream->bytes(), Bytes(whole.begin(), whole.begin() + static_cast<long>(kept))) << capacity;
    }
}

// Linear in dB from -60 dB (0) to 0 dB (1), clamped outside. A peak of 0.1 (-20 dB) gives 40/60 ≈
// 0.667. The 1e-9 floor keeps log10 finite for silence.
double peakMeterOf(double peak) {
    return std::clamp((20.0 * std::log10(std::max(peak, 1e-9)) + 60.0) / 60.0, 0.0, 1.0);
}

// The output vectors' length sets the block size; returns the output parameter changes the block
// produced.
std::vector<host::ParamPoint> processStereoBlock(host::PluginInstance& plugin, const float* left, const float* right,
                                                 std::vector<float>& outL, std::vector<float>& outR,
                                                 const std::vector<host::ParamPoint>& changes) {
    const float* in[2] = {left, right};
    float* out[2] = {outL.data(), outR.data()};
    EXPECT_EQ(outL.size(), outR.size());
    EXPECT_EQ(plugin.processBlock(in, out, static_cast<int32>(outL.size()), changes), kResultOk);
    return plugin.outputChanges();
}

// Keys one block's output changes by ID, requiring each to sit at offset 0, inside
// firstId..lastId, and to appear at most once.
std::map<ParamID, double> sentMeters(const std::vector<host::ParamPoint>& changes, ParamID firstId, ParamID lastId) {
    std::map<ParamID, double> sent;
    for (const host::ParamPoint& p : changes) {
        EXPECT_EQ(p.offset, 0);
        EXPECT_TRUE(p.id >= firstId && p.id <= lastId) << p.id;
        EXPECT_EQ(sent.count(p.id), 0u) << p.id;
        sent[p.id] = p.value;
    }
    return sent;
}

// A meter's expected value is its new value or 0.82 of its last sent value, whichever is higher.
// It must be sent, with exactly that value, only when it moves at least 0.002 from the last sent
// one. last changes only on a send. For example, last 0.5 and new 0.1 give 0.41, which must be
// sent. Returns the number of sends.
int expectFallingMeters(const std::vector<double>& values, std::vector<double>& last, ParamID firstId,
                        const std::map<ParamID, double>& sent) {
    int sends = 0;
    for (size_t m = 0; m < values.size(); ++m) {
        const auto id = static_cast<ParamID>(firstId + m);
        const double v = std::max(values[m], 0.82 * last[m]);
        if (std::fabs(v - last[m]) >= 0.002) {
            EXPECT_EQ(sent.count(id), 1u) << "meter " << id;
            if (sent.count(id) == 1) {
                EXPECT_EQ(sent.at(id), v) << "meter " << id;
            }
            last[m] = v;
            ++sends;
        } else {
            EXPECT_EQ(sent.count(id), 0u) << "meter " << id;
        }
    }
    return sends;
}

// The values a meter sends while decaying from start with no new signal, each 0.82 of the one
// before. Each step is 0.18 of the last value, so the run stops once that value is below about
// 0.0111; from 1.0 it begins 0.82, 0.6724.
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
