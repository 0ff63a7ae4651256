// The parameter list each effect build shows a host, read through our host and
// compared with the control tables written out here once more by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/plugins/fx_support/fx_bundle.h"

namespace zantrel::test {
namespace {

using Steinberg::Vst::ParameterInfo;

// One control as the host should see it: the plain-unit range and default, whether the default
// maps on a log curve, and the step count passed through as stepCount.
struct Row {
    const char* title;
    const char* unit;
    double min;
    double max;
    double defaultValue;
    bool log;
    int steps;
};

// What one bundle must list; firstMeterId is 13 plus the kind's first meter slot, and 0 where the
// build has no meters.
struct BuildParameters {
    const char* bundle;
    std::vector<Row> controls;
    std::vector<std::string> meters;  // titles of IDs 13 + first slot onwards
    unsigned firstMeterId;
};

// Fourteen titles, one per auto-key meter slot: twelve chroma bins in note order, then the key and
// its confidence.
std::vector<std::string> chromaTitles() {
    std::vector<std::string> titles;
    for (const char* note : {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"}) {
        titles.push_back(std::string("Chroma ") + note);
    }
    titles.push_back("Detected key");
    titles.push_back("Key confidence");
    return titles;
}

std::vector<std::string> carrierBandTitles() {
    std::vector<std::string> titles;
    // Bands below 10 get a leading zero, giving "Carrier band 01" through "Carrier band 12".
    for (int band = 1; band <= 12; ++band) titles.push_back((band < 10 ? "Carrier band 0" : "Carrier band ") + std::to_string(band));
    return titles;
}

// The common Mix row, default 100 %; builds whose Mix default differs write their own row.
const Row kMix{"Mix", "%", 0, 100, 100, false, 0};
// Output rows differ only in their default, e.g. -3 dB for the radio voice and -4 dB for the robot
// voice.
Row output(double defaultDb) { return {"Output", "dB", -18, 18, defaultDb, false, 0}; }

// Each build's controls take IDs from 0 in the order written; meter lists start at 15 when the
// kind's first slot is 2 and at 13 when it is 0.
std::vector<BuildParameters> builds() {
    return {
        {"ZantrelHarmony",
         {{"Key", "", 0, 11, 0, false, 11},
          {"Scale", "", 0, 2, 1, false, 2},
          {"Voice A", "steps", -7, 7, 2, false, 14},
          {"Voice B", "steps", -7, 7, 4, false, 14},
          {"A level", "dB", -24, 6, -7, false, 0},
          {"B level", "dB", -24, 6, -10, false, 0},
          {"Width", "%", 0, 100, 80, false, 0},
          {"Mix", "%", 0, 100, 50, false, 0},
          output(0)},
         {"Pitch readout", "Voice A target", "Voice B target"},
         15},
        {"ZantrelVocalEQ",
         {{"High pass", "Hz", 20, 2000, 75, true, 0},
          {"Low freq", "Hz", 50, 600, 160, true, 0},
          {"Low gain", "dB", -18, 18, 0, false, 0},
          {"Mid freq", "Hz", 250, 7000, 1700, true, 0},
          {"Mid gain", "dB", -18, 18, 0, false, 0},
          {"Mid Q", "", 0.2, 8, 1, false, 0},
          {"Air freq", "Hz", 2500, 16000, 8500, true, 0},
          {"Air gain", "dB", -18, 18, 0, false, 0},
          kMix,
          output(0)},
         {},
         0},
        {"ZantrelAutoKey",
         {{"Low focus", "Hz", 60, 300, 80, true, 0},
          {"High focus", "Hz", 800, 5000, 2400, true, 0},
          {"Gate", "dBFS", -72, -18, -52, false, 0},
          {"A4 tuning", "Hz", 430, 450, 440, false, 0},
          {"Smoothing", "s", 0.2, 8, 2.5, false, 0},
          {"Mode bias", "%", -100, 100, 0, false, 0},
          {"Hold key", "", 0, 1, 0, false, 1}},
         chromaTitles(),
         13},
        {"ZantrelVocoder",
         {{"Carrier", "MIDI", 36, 84, 48, false, 48},
          {"Attack", "ms", 1, 100, 12, false, 0},
          {"Release", "ms", 10, 500, 110, false, 0},
          {"Brightness", "%", 0, 100, 55, false, 0},
          {"Noise", "%", 0, 100, 15, false, 0},
          {"Gate", "dBFS", -72, -18, -54, false, 0},
          {"Width", "%", 0, 100, 70, false, 0},
          {"Mix", "%", 0, 100, 75, false, 0},
          output(0)},
         carrierBandTitles(),
         13},
        {"ZantrelVocalCompressor",
         {{"Threshold", "dBFS", -60, 0, -22, false, 0},
          {"Ratio", ":1", 1, 20, 3, false, 0},
          {"Knee", "dB", 0, 24, 6, false, 0},
          {"Attack", "ms", 0.1, 100, 8, false, 0},
          {"Release", "ms", 10, 600, 120, false, 0},
          {"Makeup", "dB", -12, 24, 2, false, 0},
          {"SC filter", "Hz", 20, 350, 90, true, 0},
          kMix,
          output(0)},
         {"Gain reduction"},
         15},
        {"ZantrelDeEsser",
         {{"Frequency", "Hz", 2000, 12000, 5800, true, 0},
          {"Threshold", "dBFS", -60, 0, -30, false, 0},
          {"Ratio", ":1", 1, 12, 5, false, 0},
          {"Max cut", "dB", 0, 30, 14, false, 0},
          {"Attack", "ms", 0.1, 30, 2, false, 0},
          {"Release", "ms", 10, 350, 90, false, 0},
          {"Listen", "", 0, 1, 0, false, 1},
          kMix,
          output(0)},
         {"Gain reduction"},
         15},
        {"ZantrelRadioVoice",
         {{"Drive", "%", 0, 100, 65, false, 0},
          {"Low cut", "Hz", 80, 1000, 420, true, 0},
          {"High cut", "Hz", 1000, 9000, 2800, true, 0},
          {"Color", "%", 0, 100, 60, false, 0},
          kMix,
          output(-3)},
         {},
         0},
        {"ZantrelAutoWah",
         {{"Rate", "Hz", 0.3, 12, 2.5, false, 0},
          {"Center", "Hz", 400, 3200, 1300, true, 0},
          {"Sweep", "Hz", 100, 2200, 850, false, 0},
          {"Resonance", "Q", 0.3, 8, 0.85, false, 0},
          kMix,
          output(-2)},
         {},
         0},
        {"ZantrelVocalReverb",
         {{"Predelay", "ms", 0, 120, 24, false, 0},
          {"Room size", "%", 0, 100, 55, false, 0},
          {"Decay", "s", 0.25, 8, 2.2, false, 0},
          {"Damping", "Hz", 1000, 16000, 7500, true, 0},
          {"Diffusion", "%", 0, 100, 70, false, 0},
          {"Width", "%", 0, 100, 85, false, 0},
          {"Mix", "%", 0, 100, 28, false, 0},
          output(0)},
         {},
         0},
        {"ZantrelRobotVox",
         {{"Carrier", "Hz", 30, 220, 70, false, 0},
          {"Depth", "%", 0, 100, 100, false, 0},
          {"Low cut", "Hz", 40, 800, 120, true, 0},
          {"High cut", "Hz", 1500, 12000, 6500, true, 0},
          kMix,
          output(-4)},
         {},
         0},
        {"ZantrelPulseTremolo",
         {{"Rate", "Hz", 0.3, 12, 5, false, 0},
          {"Depth", "%", 0, 100, 100, false, 0},
          {"Shape", "%", 0, 100, 0, false, 0},
          {"Stereo", "%", 0, 100, 0, false, 0},
          kMix,
          output(-2)},
         {},
         0},
    };
}

// Log rows map ln(default/min) over ln(max/min): High pass gives ln(3.75)/ln(100) ≈ 0.2870; linear
// rows map (default − min)/(max − min): Voice A gives 9/14.
double normalizedDefault(const Row& row) {
    return row.log ? std::log(row.defaultValue / row.min) / std::log(row.max / row.min)
                   : (row.defaultValue - row.min) / (row.max - row.min);
}

// What the host must list, in order: controls, Bypass, meters.
std::vector<host::ParameterDescription> expectedList(const BuildParameters& build) {
    // Field order is id, title, short title, units, step count, default, unit ID, flags, matching
    // the comparisons in the test below.
    std::vector<host::ParameterDescription> list;
    for (size_t i = 0; i < build.controls.size(); ++i) {
        const Row& row = build.controls[i];
        list.push_back({static_cast<Steinberg::Vst::ParamID>(i), row.title, "", row.unit, row.steps,
                        normalizedDefault(row), 0, ParameterInfo::kCanAutomate});
    }
    // Bypass sits at ID 12 in every build whatever its control count, as a one-step switch off by
    // default, with both the automate and bypass flags.
    list.push_back({12, "Bypass", "", "", 1, 0.0, 0, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass});
    for (size_t s = 0; s < build.meters.size(); ++s) {
        // Meters are read-only with no steps and default 0, numbered on from firstMeterId.
        list.push_back({build.firstMeterId + static_cast<Steinberg::Vst::ParamID>(s), build.meters[s], "", "", 0, 0.0,
                        0, ParameterInfo::kIsReadOnly});
    }
    return list;
}

TEST(FxParameters, EveryBuildListsItsControlsBypassAndMetersInOrder) {
    const std::vector<BuildParameters> all = builds();
    // The hand table and kFxBuilds must have equal length, so adding a build to one list only
    // fails here.
    ASSERT_EQ(all.size(), kFxBuilds.size());
    for (const BuildParameters& build : all) {
        SCOPED_TRACE(build.bundle);
        FxSession fx = setUpFx(build.bundle);
        ASSERT_TRUE(fx);
        const std::vector<host::ParameterDescription> seen = fx->parameters();
        const std::vector<host::ParameterDescription> wanted = expectedList(build);
        // Guards the indexing of both lists below.
        ASSERT_EQ(seen.size(), wanted.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            const host::ParameterDescription& s = seen[i];
            const host::ParameterDescription& w = wanted[i];
            SCOPED_TRACE("list position " + std::to_string(i) + ", \"" + w.title + "\"");
            EXPECT_EQ(s.id, w.id);
            EXPECT_EQ(s.title, w.title);
            // Every build leaves the short title empty.
            EXPECT_EQ(s.shortTitle, "");
            EXPECT_EQ(s.units, w.units);
            EXPECT_EQ(s.stepCount, w.stepCount);
            // The 1e-15 tolerance absorbs rounding between the logs and divisions computed here
            // and those done by the plugin.
            EXPECT_NEAR(s.defaultValue, w.defaultValue, 1e-15);
            EXPECT_EQ(s.unitId, 0);
            EXPECT_EQ(s.flags, w.flags);
            // A fresh instance's controller holds the defaults, after the
            // host handed it the processor's initial state.
            EXPECT_NEAR(fx.controllerValue(s.id), w.defaultValue, 1e-15);
        }
    }
}

// The literal values given for these rows pin the curve choice.
TEST(FxParameters, DefaultsOfSampleRowsMatchTheirKnownValues) {
    struct Case {
        const char* bundle;
        Steinberg::Vst::ParamID id;
        double value;
    };
    // Fixed numbers that tell the curves apart: Harmony ID 2 is 9/14, ID 4 is 17/30, and Reverb
    // Damping is ln(7.5)/ln(16) ≈ 0.7267, where a linear curve would give 6500/15000 ≈ 0.4333.
    const Case cases[] = {
        {"ZantrelHarmony", 2, 0.6428571428571429},    {"ZantrelHarmony", 4, 0.5666666666666667},
        {"ZantrelVocalEQ", 0, 0.2870156338638594},    {"ZantrelVocalReverb", 3, 0.7267226489021297},
    };
    for (const Case& c : cases) {
        FxSession fx = setUpFx(c.bundle);
        ASSERT_TRUE(fx);
        // The list is searched by ID, not by position, so this test holds even if the order
        // changes.
        for (const host::ParameterDescription& p : fx->parameters()) {
            if (p.id == c.id) {
                EXPECT_DOUBLE_EQ(p.defaultValue, c.value) << c.bundle << " " << c.id;
            }
        }
    }
}

}  // namespace
}  // namespace zantrel::test
