// The pitch corrector's editor as a user meets it in a Linux host: the built
// bundle's editor opened in an X11 window by our host, clicked and dragged
// with injected mouse events. Every edit must reach the host's component
// handler as begin, perform, end; the host then hands it to the processor,
// whose output is measured to be tuned as the edit asks. Screenshots of the
// editor at start and after painting the lane land in the screenshot folder.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/editor_session.h"
#include "tests/plugins/pitch_support/pitch_bundle.h"
#include "tests/support/edit_gestures.h"
#include "tests/support/signals.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using host::EditorSession;
using host::ParamPoint;
using host::Screenshot;

constexpr double kRate = 48000.0;
constexpr double kZoom = 0.72;  // the editor opens at this zoom
constexpr ParamID kRetune = 2, kFlex = 3, kHumanize = 13, kManualPitch = 29, kFirstSlot = 30;
constexpr ParamID targetId(int pitchClass) { return 15 + static_cast<ParamID>(pitchClass); }

// Where pitch.uidesc places the views, in points.
constexpr double kDisplayLeft = 24, kDisplayBottom = 378, kKeyWidth = (570.0 - 10) / 7;
constexpr double kLaneLeft = 24 + 42, kLaneTop = 486 + 8, kLaneWidth = 1021 - 52, kLaneHeight = 218 - 16;
constexpr double kManualButtonX = 972, kManualButtonY = 398;

int px(double points) { return static_cast<int>(std::lround(points * kZoom)); }

std::string screenshotPath(const std::string& name) {
    std::filesystem::create_directories(ZANTREL_SCREENSHOT_DIR);
    return std::string(ZANTREL_SCREENSHOT_DIR) + "/" + name;
}

// The middle of a key: white keys in the lower band, black keys in the upper.
std::pair<int, int> keyPoint(int pitchClass) {
    const int whiteIndex[12] = {0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6};
    const int boundary[12] = {0, 1, 0, 2, 0, 0, 4, 0, 5, 0, 6, 0};
    if (whiteIndex[pitchClass] >= 0) {
        return {px(kDisplayLeft + 5 + kKeyWidth * (whiteIndex[pitchClass] + 0.5)), px(kDisplayBottom - 16)};
    }
    return {px(kDisplayLeft + 5 + kKeyWidth * boundary[pitchClass]), px(kDisplayBottom - 45)};
}

std::vector<EditGesture> only(ParamID id, double value) { return {{id, value}}; }

double laneY(int note) { return kLaneTop + kLaneHeight * (96 - note) / 60; }
double slotCentre(int slot) { return kLaneLeft + kLaneWidth * (slot + 0.5) / 32; }

class PitchWindow : public testing::Test {
protected:
    void SetUp() override {
        s = openPitch(kRate, 1, 1024);
        ASSERT_TRUE(s);
        std::string error;
        session = EditorSession::open(s->controller(), error);
        ASSERT_NE(session, nullptr) << error;
        session->runTicks(2);
        // Hard tuning, as a host's automation sets it: the output sits on the note.
        hostSets(kRetune, 0.0);
        hostSets(kFlex, 0.0);
    }
    void TearDown() override {
        session.reset();
        s.plugin.reset();
        s.module.reset();
    }

    // A value the host sets on both halves, as when a user turns it in the host.
    void hostSets(ParamID id, double value) {
        s->controller()->setParamNormalized(id, value);
        pending.push_back({id, 0, value});
    }
    void click(std::pair<int, int> at, int button = 1) {
        session->mouseDown(at.first, at.second, button);
        session->mouseUp(at.first, at.second, button);
        session->runTicks(1);
    }
    // The gestures the editor sent since the last call; the host queues each
    // for the processor's next block.
    std::vector<EditGesture> takeGestures() {
        std::vector<EditGesture> gestures = editGestures(s->handler());
        s->handler().clear();
        for (const EditGesture& g : gestures) pending.push_back({g.id, 0, g.value});
        return gestures;
    }
    // The processor's output pitch for a steady tone, with everything queued
    // so far in the first block, played from project position `position`.
    double outputHz(double sungNote, double expectedNote, int64_t position = 0) {
        constexpr int frames = static_cast<int>(0.9 * kRate);
        s->setTransport({true, position, 0, 0});
        const Channels out = render(*s.plugin, {harmonicTone(hzOfNote(sungNote), kRate, frames)}, 512, pending);
        pending.clear();
        if (out.empty()) return 0.0;
        const double expected = hzOfNote(expectedNote);
        return estimatePitchHz(out[0], kRate, static_cast<int>(0.55 * kRate), frames, 0.7 * expected, 1.4 * expected);
    }
    void expectTunedTo(double sungNote, int note, int64_t position = 0) {
        const double hz = outputHz(sungNote, note, position);
        EXPECT_NEAR(centsBetween(hz, hzOfNote(note)), 0.0, 3.0) << "measured " << hz << " Hz, note " << note;
    }

    BundleSession s;
    std::unique_ptr<EditorSession> session;
    std::vector<ParamPoint> pending;
};

TEST_F(PitchWindow, OpensAtItsZoomedSize) {
    EXPECT_EQ(session->size().getWidth(), 778);
    EXPECT_EQ(session->size().getHeight(), 518);
    const Screenshot shot = session->capture();
    ASSERT_EQ(shot.width, 778);
    ASSERT_TRUE(shot.writePng(screenshotPath("window-ZantrelPitchCorrector-start.png")));
    EXPECT_EQ(shot.at(px(kDisplayLeft) + 3, px(130)), 0x101416u) << "the pitch display";
    EXPECT_EQ(shot.at(px(kLaneLeft + kLaneWidth) + 4, px(kLaneTop) + 4), 0x101416u) << "the lane";
    EXPECT_EQ(shot.at(px(700), px(60)), 0x192527u) << "the preset header";
}

// Chromatic, every note follows the scale: a left click excludes a note, the
// next one always allows it, a right click returns it to the scale.
TEST_F(PitchWindow, AClickOnEachKeyCyclesItsTarget) {
    takeGestures();
    for (int pc = 0; pc < 12; ++pc) {
        for (const auto& [button, value] : {std::pair{1, 0.0}, std::pair{1, 1.0}, std::pair{3, 0.5}}) {
            click(keyPoint(pc), button);
            EXPECT_EQ(takeGestures(), only(targetId(pc), value))
                << "key " << pc << ", button " << button;
            EXPECT_EQ(s->controller()->getParamNormalized(targetId(pc)), value);
        }
    }

    // A3 30 cents sharp; with A excluded the nearest note left is A#3.
    click(keyPoint(9));
    ASSERT_EQ(takeGestures(), only(targetId(9), 0.0));
    expectTunedTo(57.3, 58);
    click(keyPoint(9));
    ASSERT_EQ(takeGestures(), only(targetId(9), 1.0));
    expectTunedTo(57.3, 57);
}

// A drag from slot 4 to slot 20 in four moves writes C4 into every slot it
// crosses, those between two moves too, and turns Manual pitch on; the
// processor then sings C4 in those slots.
TEST_F(PitchWindow, ADragAcrossTheLanePaintsTheSlotsItCrosses) {
    takeGestures();
    const int y = px(laneY(60));
    session->drag(px(slotCentre(4)), y, px(slotCentre(20)), y, 4);
    const std::vector<EditGesture> gestures = takeGestures();
    std::set<int> slots;
    size_t mostInOneMove = 0, inThisMove = 0;
    for (const EditGesture& g : gestures) {
        if (g.id == kManualPitch) {
            EXPECT_EQ(g.value, 1.0);
            inThisMove = 0;
            continue;
        }
        ASSERT_GE(g.id, kFirstSlot);
        ASSERT_LT(g.id, kFirstSlot + 32);
        EXPECT_DOUBLE_EQ(g.value, 25.0 / 61) << "slot " << g.id - kFirstSlot << " holds C4";
        slots.insert(static_cast<int>(g.id - kFirstSlot));
        mostInOneMove = std::max(mostInOneMove, ++inThisMove);
    }
    std::set<int> expected;
    for (int slot = 4; slot <= 20; ++slot) expected.insert(slot);
    EXPECT_EQ(slots, expected);
    EXPECT_GE(mostInOneMove, 3u) << "a move skipped slots and filled them";
    EXPECT_EQ(s->controller()->getParamNormalized(kManualPitch), 1.0);
    for (int slot = 0; slot < 32; ++slot) {
        EXPECT_EQ(s->controller()->getParamNormalized(kFirstSlot + static_cast<ParamID>(slot)),
                  slot >= 4 && slot <= 20 ? 25.0 / 61 : 0.0);
    }
    session->runTicks(3);
    ASSERT_TRUE(session->capture().writePng(screenshotPath("window-ZantrelPitchCorrector-painted.png")));

    // Slots 10 to 13 (12000 samples each at 48 kHz) play C4 for an A3 sung.
    expectTunedTo(57.0, 60, 10 * 12000);
    // A right click sets slot 12 back to "Auto".
    click({px(slotCentre(12)), y}, 3);
    EXPECT_EQ(takeGestures(), only(kFirstSlot + 12, 0.0));
}

// Each preset from the list sets its six values (those that differ are
// edited) and turns Manual pitch off, which the processor then follows: it
// leaves the lane's note for the note nearest the voice.
TEST_F(PitchWindow, ChoosingEachPresetSetsItsValuesAndTurnsManualPitchOff) {
    const double presets[6][6] = {{0.25, 0.15, 0, 1, 0, 0.5},       {0.48, 0.48, 0.34, 0.9, 0.15, 0.5},
                                  {0.3, 0.3, 0.25, 1, 0.15, 0.5},   {0.1, 0.08, 0.08, 1, 0.1, 0.5},
                                  {0.01, 0, 0, 1, 0, 0.5},          {0.65, 0.55, 0.4, 0.5, 0, 0.5}};
    const ParamID ids[6] = {2, 3, 13, 5, 28, 27};
    for (int slot = 0; slot < 32; ++slot) hostSets(kFirstSlot + static_cast<ParamID>(slot), 25.0 / 61);
    takeGestures();
    for (int preset = 0; preset < 6; ++preset) {
        if (preset == 4) {
            // Exact correction for the two measurements: no humanizing, hard tuning.
            for (ParamID id : {kRetune, kFlex, kHumanize}) hostSets(id, 0.0);
        }
        click({px(kManualButtonX), px(kManualButtonY)});
        ASSERT_EQ(takeGestures(), only(kManualPitch, 1.0));
        if (preset == 4) expectTunedTo(57.3, 60);  // the lane's C4

        double before[6];
        for (int i = 0; i < 6; ++i) before[i] = s->controller()->getParamNormalized(ids[i]);
        click({px(700), px(60)});
        click({px(800), px(154 + 48 * preset + 20)});
        std::vector<EditGesture> expected;
        for (int i = 0; i < 6; ++i) {
            if (std::abs(before[i] - presets[preset][i]) >= 1e-7) expected.push_back({ids[i], presets[preset][i]});
        }
        expected.push_back({kManualPitch, 0.0});
        EXPECT_EQ(takeGestures(), expected) << "preset " << preset;
        for (int i = 0; i < 6; ++i) EXPECT_EQ(s->controller()->getParamNormalized(ids[i]), presets[preset][i]);
        if (preset == 4) expectTunedTo(57.3, 57);  // Hard Tune, automatic: A3

        // The processor holds what the host handed it.
        render(*s.plugin, {std::vector<float>(64)}, 64, pending);
        pending.clear();
        const std::vector<double> saved = savedPitchValues(*s.plugin);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(saved[ids[i]], presets[preset][i]) << "preset " << preset;
        EXPECT_EQ(saved[kManualPitch], 0.0);
    }
}

}  // namespace
}  // namespace zantrel::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
