// Every bundle's editor in our host in windows of other shapes than its own:
// wider, taller, smaller than its minimum, and back; and windows just off its
// aspect, whose picture must be that of the zoom the tighter side gives. Once with a host that
// takes the size checkSizeConstraint answers, once with one that never asks
// (the window simply gets the size, then onSize). Each time the whole
// template must show, centred on its own background, every control inside
// the window and answering a click with an edit of its parameter.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/editor_session.h"
#include "tests/platform/gui_support/view_pictures.h"
#include "tests/plugins/editor_shapes/editor_layout.h"
#include "tests/plugins/hostile/hostile_support.h"
#include "tests/support/edit_gestures.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using host::EditorSession;
using host::Screenshot;
using VSTGUI::CPoint;
using VSTGUI::CRect;

struct Shape {
    const char* name;
    double width, height;  // times the opening size
};
constexpr Shape kShapes[] = {{"wide", 1.5, 1.0}, {"tall", 1.0, 1.5}, {"half", 0.5, 0.5}, {"back", 1.0, 1.0}};

enum class HostKind { honoursConstraint, ignoresConstraint };

class EditorShapes : public testing::TestWithParam<HostileRow> {
protected:
    void SetUp() override {
        s = createSession(GetParam().bundle);
        ASSERT_TRUE(s);
        layout = readEditorLayout(builtBundlePath(GetParam().bundle), *s->controller());
        ASSERT_GT(layout.templateSize.x, 0) << "no description in the bundle";
        std::string error;
        session = EditorSession::open(s->controller(), error);
        ASSERT_NE(session, nullptr) << error;
        opening = session->size();
        ViewRect smallest{0, 0, 1, 1};
        ASSERT_EQ(session->view()->checkSizeConstraint(&smallest), kResultOk);
        minScale = smallest.getWidth() / layout.templateSize.x;
    }
    void TearDown() override {
        session.reset();
        s.plugin.reset();
        s.module.reset();
    }

    void runShapes(HostKind host);
    void expectEveryControlEdits(const Placement& at, const std::string& where);

    BundleSession s;
    EditorLayout layout;
    std::unique_ptr<EditorSession> session;
    ViewRect opening{};
    double minScale = 0;
};

void EditorShapes::runShapes(HostKind host) {
    const bool honours = host == HostKind::honoursConstraint;
    for (const Shape& shape : kShapes) {
        // A host that never asks cannot be given a window below the minimum
        // without cutting the editor; that shape is for the asking host.
        if (!honours && shape.width < 1 && shape.height < 1) continue;
        const std::string where =
            std::string(GetParam().bundle) + (honours ? " honouring " : " ignoring ") + shape.name;
        const int width = static_cast<int>(std::lround(opening.getWidth() * shape.width));
        const int height = static_cast<int>(std::lround(opening.getHeight() * shape.height));
        if (honours) {
            ASSERT_TRUE(session->resize(width, height)) << where;
        } else {
            session->resizeIgnoringConstraint(width, height);
        }
        const int w = session->windowWidth();
        const int h = session->windowHeight();
        EXPECT_EQ(session->size().getWidth(), w) << where;
        EXPECT_EQ(session->size().getHeight(), h) << where;
        if (std::string(shape.name) == "back") {
            EXPECT_EQ(w, opening.getWidth()) << where;
            EXPECT_EQ(h, opening.getHeight()) << where;
        }
        const Placement at = expectedPlacement(layout, w, h, minScale);

        // Margins wider than a pixel show the template's background, nothing
        // of the host window's black.
        std::vector<std::pair<int, int>> margins;
        const int halfLeft = static_cast<int>(at.left / 2), halfTop = static_cast<int>(at.top / 2);
        if (at.left >= 2) margins.insert(margins.end(), {{halfLeft, h / 2}, {w - 1 - halfLeft, h / 2}});
        if (at.top >= 2) margins.insert(margins.end(), {{w / 2, halfTop}, {w / 2, h - 1 - halfTop}});
        const Screenshot shot = settledCapture(*session, [&](const Screenshot& picture) {
            for (const auto& [x, y] : margins) {
                if (picture.at(x, y) != layout.background) return false;
            }
            return true;
        });
        EXPECT_TRUE(shot.writePng(screenshotPath(std::string("shape-") + GetParam().bundle +
                                                 (honours ? "-honouring-" : "-ignoring-") + shape.name + ".png")));
        for (const auto& [x, y] : margins) {
            EXPECT_EQ(shot.at(x, y), layout.background) << where << ": margin at " << x << ", " << y;
        }
        // The whole template fits: its far corner lies inside the window.
        const CPoint corner = at.toWindow(layout.templateSize);
        EXPECT_LE(corner.x, w + 0.5) << where;
        EXPECT_LE(corner.y, h + 0.5) << where;
        for (const PlacedControl& control : layout.controls) {
            const CPoint c = at.toWindow(control.rect.getCenter());
            EXPECT_TRUE(c.x >= 0 && c.x < w && c.y >= 0 && c.y < h)
                << where << ": control " << control.id << " at " << c.x << ", " << c.y;
        }
        expectEveryControlEdits(at, where);
    }
}

// A knob is dragged up from the middle, a button clicked, a menu opened and
// another entry picked: each must reach the host as one gesture on its ID.
void EditorShapes::expectEveryControlEdits(const Placement& at, const std::string& where) {
    IEditController* controller = s->controller();
    for (const PlacedControl& control : layout.controls) {
        if (control.kind != ControlKind::display) controller->setParamNormalized(control.id, 0.5);
    }
    tickOnce(*session);
    const int w = session->windowWidth();
    const int h = session->windowHeight();
    auto px = [](double v) { return static_cast<int>(std::lround(v)); };
    for (const PlacedControl& control : layout.controls) {
        if (control.kind == ControlKind::display) continue;
        s->handler().clear();
        const CPoint c = at.toWindow(control.rect.getCenter());
        const std::string what = where + ": control " + std::to_string(control.id);
        switch (control.kind) {
            case ControlKind::knob:
                session->mouseDown(px(c.x), px(c.y));
                session->mouseMove(px(c.x), px(c.y) - 10);
                session->mouseUp(px(c.x), px(c.y) - 10);
                tickOnce(*session);
                EXPECT_GT(dragGestureValue(s->handler(), control.id), 0.5) << what;
                break;
            case ControlKind::button: {
                session->mouseDown(px(c.x), px(c.y));
                session->mouseUp(px(c.x), px(c.y));
                tickOnce(*session);
                const auto gestures = editGestures(s->handler());
                ASSERT_EQ(gestures.size(), 1u) << what;
                EXPECT_EQ(gestures[0].id, control.id) << what;
                break;
            }
            case ControlKind::menu: {
                session->mouseDown(px(c.x), px(c.y));
                session->mouseUp(px(c.x), px(c.y));
                tickOnce(*session);
                // The list opens below the menu, moved up and left to stay in
                // the frame, which covers the window.
                const int steps = control.entries - 1;
                const int current = std::min(steps, static_cast<int>(std::floor(0.5 * control.entries)));
                const int pick = current == 0 ? 1 : 0;
                const double frameWidth = std::max(layout.templateSize.x, w / at.scale);
                const double frameHeight = std::max(layout.templateSize.y, h / at.scale);
                CRect menu = control.rect;
                menu.offset(at.left / at.scale, at.top / at.scale);
                const double listHeight = 20.0 * control.entries;
                CRect list(menu.left, menu.bottom, menu.left + std::max(menu.getWidth(), 60.0),
                           menu.bottom + listHeight);
                if (list.bottom > frameHeight) list.offset(0, std::max(0.0, frameHeight - listHeight) - list.top);
                if (list.right > frameWidth) list.offset(frameWidth - list.right, 0);
                const int x = px((list.left + 30) * at.scale);
                const int y = px((list.top + 20.0 * (pick + 0.5)) * at.scale);
                session->mouseDown(x, y);
                session->mouseUp(x, y);
                tickOnce(*session);
                const auto gestures = editGestures(s->handler());
                ASSERT_EQ(gestures.size(), 1u) << what;
                EXPECT_EQ(gestures[0], (EditGesture{control.id, static_cast<double>(pick) / steps})) << what;
                break;
            }
            case ControlKind::display:
                break;
        }
    }
}

TEST_P(EditorShapes, AHostThatTakesTheConstrainedSizeSeesTheWholeEditor) {
    EXPECT_FALSE(layout.controls.empty());
    runShapes(HostKind::honoursConstraint);
}

TEST_P(EditorShapes, AHostThatNeverAsksSeesTheWholeEditorCentred) { runShapes(HostKind::ignoresConstraint); }

// Windows off the template's aspect, given by a host that never asks: the
// side with less room decides the zoom, and a size that a whole-percent zoom
// gives on that side takes that zoom exactly, whatever room the other side
// has. The picture is then the one of the window of the template's own
// aspect at that zoom, pixel for pixel, centred; the rest is margin.
struct OffAspectWindow {
    const char* name;
    double zoom;  // 0: the zoom the editor opens at
    int moreWidth, moreHeight;
};
constexpr OffAspectWindow kOffAspectWindows[] = {
    {"opening zoom, two pixels wider", 0, 2, 0}, {"opening zoom, a pixel taller", 0, 0, 1},
    {"opening zoom, wider", 0, 288, 0},         {"opening zoom, taller", 0, 0, 190},
    {"zoom 0.9, wider", 0.9, 150, 0},           {"zoom 0.9, taller", 0.9, 0, 150},
};

TEST_P(EditorShapes, OffAspectWindowsShowThePictureAtTheZoomOfTheSideWithLessRoom) {
    const CPoint size = layout.templateSize;
    const double openingZoom = std::round(opening.getWidth() / size.x * 100) / 100;
    const Screenshot openingPicture = settledCapture(*session, [](const Screenshot&) { return true; });
    for (const OffAspectWindow& window : kOffAspectWindows) {
        const std::string where = std::string(GetParam().bundle) + ", " + window.name;
        const double zoom = window.zoom > 0 ? window.zoom : openingZoom;
        const int ownWidth = static_cast<int>(std::lround(size.x * zoom));
        const int ownHeight = static_cast<int>(std::lround(size.y * zoom));
        Screenshot own = openingPicture;
        if (window.zoom > 0) {
            session->resizeIgnoringConstraint(ownWidth, ownHeight);
            own = settledCapture(*session, [](const Screenshot&) { return true; });
        }
        ASSERT_EQ(own.width, ownWidth) << where;
        ASSERT_EQ(own.height, ownHeight) << where;
        const int w = ownWidth + window.moreWidth, h = ownHeight + window.moreHeight;
        session->resizeIgnoringConstraint(w, h);
        const int left = static_cast<int>(std::floor(std::max(0.0, (w - size.x * zoom) / 2)));
        const int top = static_cast<int>(std::floor(std::max(0.0, (h - size.y * zoom) / 2)));
        // Whole pixels of the picture; a last row or column it covers in
        // part blends with what lies beyond it, which differs with the room.
        const int pictureWidth = static_cast<int>(std::floor(size.x * zoom + 1e-9));
        const int pictureHeight = static_cast<int>(std::floor(size.y * zoom + 1e-9));
        const int coveredRight = left + static_cast<int>(std::ceil(size.x * zoom - 1e-9));
        const int coveredBottom = top + static_cast<int>(std::ceil(size.y * zoom - 1e-9));
        long differing = 0, marginNotBackground = 0;
        const auto count = [&](const Screenshot& shot) {
            differing = marginNotBackground = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const bool partlyCovered = (x >= left + pictureWidth && x < coveredRight) ||
                                               (y >= top + pictureHeight && y < coveredBottom);
                    if (x >= left && x < left + pictureWidth && y >= top && y < top + pictureHeight) {
                        differing += shot.at(x, y) != own.at(x - left, y - top);
                    } else if (!partlyCovered) {
                        marginNotBackground += shot.at(x, y) != layout.background;
                    }
                }
            }
            return differing == 0 && marginNotBackground == 0;
        };
        const Screenshot shot = settledCapture(*session, count);
        count(shot);
        EXPECT_EQ(differing, 0) << where << ": " << differing << " of " << pictureWidth * pictureHeight
                                << " pixels unlike the picture at zoom " << zoom << " (window " << w << " x " << h << ")";
        EXPECT_EQ(marginNotBackground, 0) << where << ": margin pixels not the template's background";
        if (differing != 0) {
            shot.writePng(screenshotPath(std::string("off-aspect-") + GetParam().bundle + "-" + std::to_string(w) + "x" +
                                         std::to_string(h) + ".png"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBundle, EditorShapes, testing::ValuesIn(kHostileRows), rowName);

// A copy of the bundle whose description is gone or cut short: the
// controller makes no editor, and our host says so instead of opening an
// empty window.
TEST(EditorWithoutDescription, TheHostReportsNoEditor) {
    const std::filesystem::path copies = std::filesystem::path(ZANTREL_BUILD_DIR) / "bundles-without-description";
    std::filesystem::remove_all(copies);
    for (const HostileRow& row : kHostileRows) {
        for (const bool truncated : {false, true}) {
            const std::filesystem::path copy =
                copies / (truncated ? "truncated" : "removed") / (std::string(row.bundle) + ".vst3");
            std::filesystem::create_directories(copy.parent_path());
            std::filesystem::copy(builtBundlePath(row.bundle), copy, std::filesystem::copy_options::recursive);
            for (const auto& entry : std::filesystem::directory_iterator(copy / "Contents" / "Resources")) {
                if (entry.path().extension() != ".uidesc") continue;
                if (truncated) {
                    std::filesystem::resize_file(entry.path(), std::filesystem::file_size(entry.path()) / 2);
                } else {
                    std::filesystem::remove(entry.path());
                }
            }
            const std::string command = std::string(ZANTREL_HOST_TOOL) + " editor " + copy.string() + " --png " +
                                        (copies / "never.png").string() + " 2>&1";
            FILE* pipe = popen(command.c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            std::string output;
            char line[512] = {};
            while (std::fgets(line, sizeof line, pipe) != nullptr) output += line;
            const int status = pclose(pipe);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << row.bundle << ": " << output;
            EXPECT_NE(output.find("zantrel-host: no editor\n"), std::string::npos)
                << row.bundle << (truncated ? " truncated: " : " removed: ") << output;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(copies / "never.png"));
    std::filesystem::remove_all(copies);
}

}  // namespace
}  // namespace zantrel::test
